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
