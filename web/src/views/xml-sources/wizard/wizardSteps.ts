// The four steps of the source wizard, in order, with their titles and hints.

export type XmlTemplateStep = 'fields' | 'categories' | 'brands' | 'options';

export const STEP_ORDER: readonly XmlTemplateStep[] = ['fields', 'categories', 'brands', 'options'];

export const STEP_TITLES: Record<XmlTemplateStep, string> = {
  fields: 'Alan şablonu ve simülasyon',
  categories: 'Kategori eşleştirme',
  brands: 'Marka eşleştirme',
  options: 'Seçenek eşleştirme',
};

export const STEP_HINTS: Record<Exclude<XmlTemplateStep, 'fields'>, string> = {
  categories: 'XML kategorilerini veritabanındaki kategorilerle eşleştirin.',
  brands: 'XML markalarını veritabanındaki markalarla eşleştirin.',
  options: 'XML seçeneklerini ve değerlerini kontrol edip şablonu kaydedin.',
};
