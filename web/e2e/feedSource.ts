// A supplier and its URL source of a loopback feed of /Urunler/Urun nodes, made through the
// real commands, with each listed tag mapped to its field.

import type { TestServer } from './fixtures';

export interface FeedSource {
  supplier: string;
  name: string;
  url: string;
  /** Tag under /Urunler/Urun and the field it fills. */
  fields: [string, string][];
}

/** Sets the source to report missing products and price/stock changes only, sending nothing. */
export async function reportOnly(server: TestServer, sourceId: number) {
  await server.invoke('update_xml_source_missing_policy', {
    request: {
      xml_source_id: sourceId,
      missing_product_policy: 'report_only',
      missing_grace_days: 2,
      missing_drop_threshold_percent: 50,
      missing_send_stock_zero: false,
      missing_auto_passive: false,
      price_stock_update_policy: 'report_only',
      price_stock_check_enabled: false,
      price_stock_check_interval_minutes: 240,
    },
  });
}

/** Answers the new source. */
export async function createFeedSource(server: TestServer, { supplier, name, url, fields }: FeedSource) {
  const made = await server.invoke<{ id: number }>('create_supplier', { request: { name: supplier } });
  const source = await server.invoke<{ id: number }>('create_xml_source', {
    request: {
      supplier_id: made.id,
      name,
      source_type: 'url',
      source_url: url,
      file_path: null,
      product_node_path: '/Urunler/Urun',
      variant_mode: 'single',
      group_code_field: null,
    },
  });
  await server.invoke('save_field_mappings', {
    request: {
      xml_source_id: source.id,
      mappings: fields.map(([tag, target]) => ({
        source_field_path: `/Urunler/Urun/${tag}`,
        target_field: target,
        transform_type: null,
        default_value: null,
        is_required: false,
      })),
    },
  });
  return source;
}
