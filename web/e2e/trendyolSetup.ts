// Set-up steps the Trendyol e2e flows share, done through the real commands.

import { createFeedSource } from './feedSource';
import type { TestServer } from './fixtures';

/** The feed's tags and the fields they fill. */
const FIELDS: [string, string][] = [
  ['UrunKodu', 'external_product_code'],
  ['UrunAdi', 'name'],
  ['Fiyat', 'sale_price'],
  ['Stok', 'stock_quantity'],
  ['Marka', 'brand'],
  ['Kategori', 'category_path'],
  ['StokKodu', 'sku'],
  ['Barkod', 'barcode'],
  ['Resim', 'image_url'],
  ['Renk', 'option_1_value'],
  ['Beden', 'option_2_value'],
];

/** The supplier "Keten Tedarik" and its source "Keten XML" reading the feed at `url` with the tags
 *  above; answers the source. */
export function createKetenSource(server: TestServer, url: string) {
  return createFeedSource(server, { supplier: 'Keten Tedarik', name: 'Keten XML', url, fields: FIELDS });
}

/** A Trendyol account draft pointed at the fake, not yet verified; `settings` go beside the address. */
export async function saveTrendyolDraft(server: TestServer, baseUrl: string, settings: Record<string, unknown> = {}) {
  await server.invoke('save_marketplace_account', {
    request: {
      id: null,
      marketplace_id: 1,
      name: 'Trendyol Mağazası',
      credentials: null,
      settings: JSON.stringify({ base_url: baseUrl, ...settings }),
      is_active: false,
    },
  });
}

/** The attributes Trendyol lists for the leaf "Kadın Giyim" (101) in the flows that read
 *  them live: size varies the product (its values on their own path), colour is free text. */
export const KADIN_GIYIM_ATTRIBUTES = {
  101: [
    {
      id: 338,
      name: 'Beden',
      required: true,
      varianter: true,
      valuesOnOwnPath: true,
      values: [
        { id: 6980, name: 'S' },
        { id: 6981, name: 'M' },
      ],
    },
    { id: 47, name: 'Renk', required: true, slicer: true, allowCustom: true },
  ],
};

/** For an account that reads its catalogue live: the catalogue cache, the category mapped
 *  (which reads its attributes from Trendyol), size from the second option with `sizes`
 *  mapped to Trendyol's values, and colour from the first option as free text. */
export async function mapTrendyolAttributes(server: TestServer, sizes: string[]) {
  await server.invoke('sync_marketplace_catalog', { marketplaceId: 1 });
  await server.invoke('save_category_mapping', {
    request: { marketplace_id: 1, source_category_path: 'Giyim > Kadın Giyim', marketplace_category_id: '101' },
  });
  const base = { marketplace_id: 1, marketplace_category_id: '101' };
  await server.invoke('save_attribute_mapping', {
    request: { ...base, marketplace_attribute_id: '47', source_field: 'option_1_value' },
  });
  await server.invoke('save_attribute_mapping', {
    request: { ...base, marketplace_attribute_id: '338', source_field: 'option_2_value' },
  });
  const values = await server.invoke<{ marketplace_value_id: string | null; value_name: string }[]>(
    'list_marketplace_attribute_values',
    { marketplaceId: 1, marketplaceAttributeId: '338' },
  );
  for (const size of sizes) {
    const target = values.find((row) => row.value_name === size)!;
    await server.invoke('save_attribute_value_mapping', {
      request: {
        ...base,
        marketplace_attribute_id: '338',
        source_value: size,
        marketplace_value_id: target.marketplace_value_id,
        marketplace_value_name: target.value_name,
      },
    });
  }
}

