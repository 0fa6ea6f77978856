// Trendyol-sized catalogues for the Trendyol fake (startTrendyol's `brands` and
// `categories`): numeric ids, over a thousand brands over every initial of the Turkish
// alphabet (byte order puts Ç, İ, Ö, Ş and Ü after the first 500) and over 500
// categories. Fixed entries for look-ups: the brands "Şahin Örme" (9001), "Ördek Giyim"
// (9002), "İpek Yolu" (9003), "Çağla Moda" (9004), "Üstün Çanta" (9005); the categories
// "Kadın Giyim" (100) > "Elbise" (9101) and "Erkek Giyim" (101) > "Gömlek" (9102). The
// small catalogues the other flows pass stay their default.

import type { FakeCategoryAttribute, TrendyolCategory } from './trendyol';

const INITIALS = ['A', 'B', 'C', 'Ç', 'D', 'E', 'F', 'G', 'H', 'I', 'İ', 'K', 'L', 'M', 'N', 'O', 'Ö', 'P', 'R', 'S', 'Ş', 'T', 'U', 'Ü', 'V', 'Y', 'Z'];
const STEMS = ['ark', 'elik', 'ınar', 'oğan', 'ücel', 'ıldız', 'aşar'];
const ROOTS = ['Kadın Giyim', 'Erkek Giyim', 'Çocuk', 'Ev & Yaşam', 'Ayakkabı', 'Çanta', 'İç Giyim', 'Öğrenci', 'Şarküteri', 'Ürün Bakım'];

/** `count` brands (at least the five fixed ones). */
export function largeTrendyolBrands(count = 1205): { id: number; name: string }[] {
  const brands = [
    { id: 9001, name: 'Şahin Örme' },
    { id: 9002, name: 'Ördek Giyim' },
    { id: 9003, name: 'İpek Yolu' },
    { id: 9004, name: 'Çağla Moda' },
    { id: 9005, name: 'Üstün Çanta' },
  ];
  for (let i = 0; brands.length < count; i += 1) {
    const name = `${INITIALS[i % INITIALS.length]}${STEMS[Math.floor(i / INITIALS.length) % STEMS.length]} Tekstil ${i + 1}`;
    brands.push({ id: i + 1, name });
  }
  return brands;
}

/** Ten top categories with `leavesPerRoot` leaves each, plus the two fixed leaves. */
export function largeTrendyolCategories(leavesPerRoot = 55): TrendyolCategory[] {
  let leafId = 10000;
  return ROOTS.map((root, r) => {
    const leaves: TrendyolCategory[] = [];
    if (r === 0) leaves.push({ id: 9101, name: 'Elbise', subCategories: [] });
    if (r === 1) leaves.push({ id: 9102, name: 'Gömlek', subCategories: [] });
    for (let l = 0; l < leavesPerRoot; l += 1) {
      leaves.push({ id: leafId, name: `${root} Ürünü ${leafId}`, subCategories: [] });
      leafId += 1;
    }
    return { id: 100 + r, name: root, subCategories: leaves };
  });
}

/**
 * The attributes of the two fixed leaves, different in what they require: "Elbise" (9101)
 * varies by Beden (338, values only on their own path) and requires Renk (47, custom
 * values); "Gömlek" (9102) requires only Cinsiyet (343).
 */
export function dressAndShirtAttributes(): Record<number, FakeCategoryAttribute[]> {
  return {
    9101: [
      {
        id: 338,
        name: 'Beden',
        required: true,
        varianter: true,
        valuesOnOwnPath: true,
        values: [
          { id: 6980, name: 'S' },
          { id: 6981, name: 'M' },
          { id: 6982, name: 'L' },
          { id: 6983, name: 'XL' },
        ],
      },
      { id: 47, name: 'Renk', required: true, slicer: true, allowCustom: true, valuesOnOwnPath: true },
      { id: 346, name: 'Yaş Grubu', values: [{ id: 4290, name: 'Bebek' }, { id: 4293, name: 'Yetişkin' }] },
      { id: 14, name: 'Materyal', multiple: true, values: [{ id: 82, name: 'Pamuk' }, { id: 109, name: 'Polyester' }] },
    ],
    9102: [
      { id: 343, name: 'Cinsiyet', required: true, values: [{ id: 4294, name: 'Erkek' }, { id: 4295, name: 'Kadın' }] },
      { id: 14, name: 'Materyal', values: [{ id: 82, name: 'Pamuk' }, { id: 85, name: 'Keten' }] },
    ],
  };
}
