// Catalogue rows put straight into the default profile's database.

import { execFileSync } from 'node:child_process';
import path from 'node:path';

// Two products put straight into the default profile's database; "Keten Gömlek" has
// one variant with stock 7 and an image.
export function seedCatalogue(dataDir: string) {
  execFileSync('sqlite3', [
    path.join(dataDir, 'profiles', 'default', 'quorrin.sqlite'),
    `INSERT INTO suppliers (id, name, created_at, updated_at) VALUES (1, 'Tedarikçi', 't', 't');
     INSERT INTO xml_sources (id, supplier_id, name, source_type, created_at, updated_at) VALUES (1, 1, 'Feed', 'url', 't', 't');
     INSERT INTO products (id, supplier_id, xml_source_id, external_product_code, group_code, name, option_1_name, option_2_name, status, created_at, updated_at) VALUES
       (1, 1, 1, 'KG-1', NULL, 'Keten Gömlek', 'Renk', 'Beden', 'active', 'c', 'u'),
       (2, 1, 1, NULL, 'YA-GRP', 'Yün Atkı', NULL, NULL, 'passive', 'c', 'u');
     INSERT INTO product_variants (product_id, external_variant_code, sku, option_1_name, option_1_value, option_2_name, option_2_value,
       sale_price, currency, stock_quantity, status, created_at, updated_at) VALUES
       (1, 'KG-1-B-M', 'KG-B-M', 'Renk', 'Beyaz', 'Beden', 'M', 499.9, 'TRY', 7, 'active', 'c', 'u');
     INSERT INTO product_images (product_id, variant_id, image_url, sort_order, created_at) VALUES
       (1, NULL, 'https://cdn.example.com/kg.jpg', 0, 'c'), (1, 1, 'https://cdn.example.com/kg-v.jpg', 0, 'c');`,
  ]);
}

// "Keten Gömlek" (local 499,90 TL, stock 7) is listed on Trendyol at 450 with stock 7 and
// is ready there; "Yün Atkı" is listed too, but out of management.
export function seedListings(dataDir: string) {
  seedCatalogue(dataDir);
  execFileSync('sqlite3', [
    path.join(dataDir, 'profiles', 'default', 'quorrin.sqlite'),
    `INSERT INTO marketplace_accounts (id, marketplace_id, name, credentials_encrypted, settings, is_active, created_at, updated_at)
       VALUES (1, 1, 'Ana Mağaza', 'local-db', NULL, 1, 't', 't');
     INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code, external_product_id,
       last_publish_status, marketplace_sale_price, marketplace_stock_quantity, marketplace_currency,
       marketplace_listing_status, is_managed, created_at, updated_at) VALUES
       (1, 1, 'trendyol', 'TY-1', 'success', 450, 7, 'TRY', 'on_sale', 1, 't', 't'),
       (2, 1, 'trendyol', 'TY-2', 'success', 10, 3, 'TRY', 'on_sale', 0, 't', 't');
     INSERT INTO product_marketplace_readiness (marketplace_id, product_id, status, missing_fields, checked_at)
       VALUES (1, 1, 'ready', '[]', '2026-03-01T09:00:00+00:00');`,
  ]);
}

