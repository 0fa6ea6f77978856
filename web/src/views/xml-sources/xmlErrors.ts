// Error texts of the XML sources area that the user can act on.

/** Rewrites the errors of an old database read into a text the user can act on. */
export function describeXmlError(text: string): string {
  if (text.includes('catalog_category_ready_count') || text.includes('catalog_brand_ready_count')) {
    return 'XML şablonu kaydedildi ancak katalog hazırlık sayaçları okunamadı. Bu genellikle açık kalan eski Velmora penceresi veya eski veritabanı okuması nedeniyle olur. Açık Velmora pencerelerini kapatıp uygulamayı yeniden başlatın; sorun devam ederse XML kaynağını tekrar analiz edin.';
  }
  if (text.includes('no column found for name')) {
    return 'XML adımı devam edemedi çünkü veritabanından beklenen bir katalog hazırlık alanı okunamadı. Açık kalan eski uygulama kopyalarını kapatıp tekrar deneyin. Devam ederse bu XML kaynağını silip yeniden tarayın.';
  }
  return text;
}


/** A failed action of one source, shown beside that source's buttons, and the screen that
 *  fixes it when there is one. */
export interface SourceActionError {
  sourceId: number;
  text: string;
  fix: 'field-mapping' | null;
}

export function sourceActionError(sourceId: number, text: string): SourceActionError {
  const fix = text.includes('önce alan eşleştirmesi yapılmalıdır') ? 'field-mapping' : null;
  return { sourceId, text: describeXmlError(text), fix };
}
