// Catalogue rows put straight into the default profile's database.

import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { sqliteFold } from './sqliteShell';

// Two products put straight into the default profile's database; "Keten Gömlek" has
// one variant with stock 7 and an image.
export function seedCatalogue(dataDir: string) {
  execFileSync('sqlite3', [...sqliteFold,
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

// "Keten Gömlek" (local 499,90 TL, stock 7) is listed on Trendyol at 450 with stock 7,
// approved, and is ready there; "Yün Atkı" is listed too, but out of management.
export function seedListings(dataDir: string) {
  seedCatalogue(dataDir);
  execFileSync('sqlite3', [...sqliteFold,
    path.join(dataDir, 'profiles', 'default', 'quorrin.sqlite'),
    `INSERT INTO marketplace_accounts (id, marketplace_id, name, credentials_encrypted, settings, is_active, created_at, updated_at)
       VALUES (1, 1, 'Ana Mağaza', 'local-db', NULL, 1, 't', 't');
     INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code, external_product_id,
       last_publish_status, marketplace_sale_price, marketplace_stock_quantity, marketplace_currency,
       marketplace_listing_status, marketplace_approved_at, is_managed, created_at, updated_at) VALUES
       (1, 1, 'trendyol', 'TY-1', 'success', 450, 7, 'TRY', 'on_sale', '2026-03-01T09:00:00+00:00', 1, 't', 't'),
       (2, 1, 'trendyol', 'TY-2', 'success', 10, 3, 'TRY', 'on_sale', '2026-03-01T09:00:00+00:00', 0, 't', 't');
     INSERT INTO product_marketplace_readiness (marketplace_id, product_id, status, missing_fields, checked_at)
       VALUES (1, 1, 'ready', '[]', '2026-03-01T09:00:00+00:00');`,
  ]);
}


// A profile with something in every view, for the layout checks: the listings above (one
// partly published, one sent unconfirmed), a feed source with price/stock changes, failed
// and finished jobs, brand and category mappings, and an order with long lines whose
// invoice was issued and not yet sent.
export function seedEveryView(dataDir: string) {
  seedListings(dataDir);
  const side = (price: number, stock: number) => `'{"currency":"TRY","sale_price":${price},"stock_quantity":${stock}}'`;
  execFileSync('sqlite3', [...sqliteFold,
    path.join(dataDir, 'profiles', 'default', 'quorrin.sqlite'),
    `UPDATE xml_sources SET source_url = 'https://tedarikci.example.com/feeds/urunler-tam-liste.xml',
       name = 'Özel İpek Ördek Tekstil Ürünleri Tam Katalog Akışı', product_node_path = 'urunler.urun' WHERE id = 1;
     UPDATE products SET brand = 'İpek Örgü', category_path = 'Giyim > Kadın > Üst Giyim > Gömlek' WHERE id = 1;
     UPDATE product_variants SET barcode = '8690000000011123' WHERE product_id = 1;
     INSERT INTO product_changes (product_id, change_type, old_value, new_value, detected_at, status) VALUES
       (1, 'price_stock', ${side(1234.5, 5)}, ${side(1449.8, 3)}, '2026-03-01T09:00:00+00:00', 'pending'),
       (2, 'stock', ${side(50, 8)}, ${side(50, 0)}, '2026-03-01T08:00:00+00:00', 'failed');
     INSERT INTO jobs (job_type, status, priority, payload, related_entity_type, related_entity_id, attempt_count,
       error_message, created_at, updated_at) VALUES
       ('submit_invoice_links', 'failed', 40, '{}', 'invoice', 1, 3, 'HTTP 500: sunucu hatası', '2026-03-01T09:00:00+00:00',
        '2026-03-01T09:00:00+00:00'),
       ('sync_price_stock', 'success', 70, '{"product_id":1,"marketplace_id":1}', 'product', 1, 1, NULL,
        '2026-03-01T09:00:00+00:00', '2026-03-01T09:00:00+00:00');
     INSERT INTO brand_mappings (marketplace_id, source_brand, marketplace_brand_id, is_approved, created_at, updated_at)
       VALUES (1, 'İpek Örgü', '1201', 1, 't', 't');
     INSERT INTO category_mappings (marketplace_id, source_category_path, marketplace_category_id, is_active, created_at,
       updated_at) VALUES (1, 'Giyim > Kadın > Üst Giyim > Gömlek', '411', 1, 't', 't');
     INSERT INTO marketplace_orders (id, marketplace_id, marketplace_code, marketplace_order_id, order_number, status,
       buyer_name, shipping_address, currency, gross_total, tax_total, invoice_status, ordered_at, created_at, updated_at)
       VALUES (1, 1, 'trendyol', '10987654321', 'TY-10987654321', 'Created', 'Özlem İnce Çağlayan',
       'Bağdat Caddesi No: 145 Daire 12, Kadıköy, İstanbul', 'TRY', 1449.8, 241.63, 'issued',
       '2026-03-02T10:00:00+00:00', 't', 't');
     INSERT INTO marketplace_order_items (order_id, product_id, sku, barcode, product_name, quantity, unit_price, tax_rate,
       tax_amount, line_total, created_at) VALUES
       (1, 1, 'KG-B-M', '8690000000011123', 'Keten Gömlek Beyaz M Beden Uzun Kollu Slim Fit', 2, 724.9, 20, 241.63,
        1449.8, 't');
     INSERT INTO invoices (order_id, provider_code, invoice_number, status, document_url, marketplace_submission_status,
       issued_at, created_at, updated_at) VALUES
       (1, 'mock_provider', 'ABC2026000000123', 'issued', 'https://fatura.example.com/belge/ABC2026000000123.pdf',
        'not_submitted', '2026-03-02T11:00:00+00:00', 't', 't');
     INSERT INTO products (id, supplier_id, xml_source_id, name, brand, category_path, status, created_at, updated_at)
       VALUES (3, 1, 1, 'Örme Hırka Uzun Kollu Düğmeli', 'İpek Örgü', 'Giyim > Kadın > Üst Giyim > Gömlek', 'active', 'c', 'a');
     INSERT INTO product_variants (id, product_id, sku, option_1_name, option_1_value, barcode, sale_price, currency,
       stock_quantity, status, created_at, updated_at) VALUES
       (31, 3, 'HR-S', 'Beden', 'S', '8690000000076101', 899.9, 'TRY', 4, 'active', 'c', 'a'),
       (32, 3, 'HR-M', 'Beden', 'M', '8690000000076102', 899.9, 'TRY', 3, 'active', 'c', 'a');
     INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code, last_publish_status,
       last_publish_message, last_published_at, is_managed, created_at, updated_at) VALUES
       (3, 1, 'trendyol', 'partial', 'Hatalı kalemler (1): 8690000000076102; Kalem sonucu: barkod=8690000000076102, durum=FAILED',
        '2026-03-01T10:00:00+00:00', 1, 't', 't');
     INSERT INTO product_marketplace_sync_variants (product_id, marketplace_id, variant_id, barcode, batch_id, status,
       message, updated_at) VALUES
       (3, 1, 31, '8690000000076101', 'b-1', 'success', NULL, 't'),
       (3, 1, 32, '8690000000076102', 'b-1', 'failed', 'Beden değeri kategoride tanımlı değil.', 't');
     UPDATE product_marketplace_syncs SET last_publish_status = 'unconfirmed' WHERE product_id = 2;`,
  ]);
  seedHandFixes(dataDir);
}

// "Keten Gömlek"'s variant has a barcode set by hand beside the feed's, and its Trendyol
// listing (which its price/stock change goes to) knows it by a third one.
export function seedHandFixes(dataDir: string) {
  execFileSync('sqlite3', [...sqliteFold,
    path.join(dataDir, 'profiles', 'default', 'quorrin.sqlite'),
    `INSERT INTO product_variant_hand_edits (variant_id, field, feed_value, edited_at)
       VALUES (1, 'barcode', '8690000000099123', '2026-03-01T09:00:00+00:00');
     INSERT INTO marketplace_listing_codes (marketplace_id, variant_id, product_id, barcode, sku, origin, created_at,
       updated_at) VALUES (1, 1, 1, '8690000000055123', 'KG-B-M', 'published', 't', 't');
     UPDATE product_changes SET variant_id = 1 WHERE product_id = 1;`,
  ]);
}

// A supplier feed with variants (colour and size), long names and barcodes, for the
// layout of the XML source wizard.
export const VARIANT_FEED = (base: string) => `<?xml version="1.0" encoding="UTF-8"?>
<Urunler>${['101', '102']
  .map(
    (code) => `
  <Urun>
    <UrunKodu>${code}</UrunKodu>
    <UrunAdi>Özel İpek Karışımlı Uzun Kollu Keten Gömlek ${code}</UrunAdi>
    <Marka>İpek Örgü</Marka>
    <Kategori>Giyim &gt; Kadın &gt; Üst Giyim &gt; Gömlek</Kategori>
    <Resim1>${base}/img/${code}-1.png</Resim1>
    <Varyantlar>
      <Varyant>
        <VaryantKodu>${code}-B-M</VaryantKodu>
        <Renk>Beyaz</Renk>
        <Beden>M</Beden>
        <Fiyat>1.449,80</Fiyat>
        <Stok>5</Stok>
        <Barkod>869000000${code}1123</Barkod>
      </Varyant>
      <Varyant>
        <VaryantKodu>${code}-S-L</VaryantKodu>
        <Renk>Siyah</Renk>
        <Beden>L</Beden>
        <Fiyat>1.449,80</Fiyat>
        <Stok>0</Stok>
        <Barkod>869000000${code}1124</Barkod>
      </Varyant>
    </Varyantlar>
  </Urun>`,
  )
  .join('')}
</Urunler>`;

// A catalogue longer than the lists' 200 rows: 250 products (every tenth passive, so 25),
// each with one variant of stock 3, and a verified Trendyol account; the newest 20 products
// are listed on Trendyol, so 230 are not sent there (180 of the newest 200).
export function seedLargeCatalogue(dataDir: string) {
  execFileSync('sqlite3', [...sqliteFold,
    path.join(dataDir, 'profiles', 'default', 'quorrin.sqlite'),
    `INSERT INTO suppliers (id, name, created_at, updated_at) VALUES (1, 'Tedarikçi', 't', 't');
     INSERT INTO xml_sources (id, supplier_id, name, source_type, source_url, created_at, updated_at)
       VALUES (1, 1, 'Feed', 'url', 'https://tedarikci.example.com/feed.xml', 't', 't');
     WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 250)
     INSERT INTO products (id, supplier_id, xml_source_id, external_product_code, name, status, created_at, updated_at)
       SELECT i, 1, 1, 'P-' || i, 'Ürün ' || i, CASE WHEN i % 10 = 0 THEN 'passive' ELSE 'active' END, 'c',
              printf('2026-03-01T09:%02d:%02d+00:00', i / 60, i % 60) FROM n;
     INSERT INTO product_variants (product_id, sku, sale_price, currency, stock_quantity, status, created_at, updated_at)
       SELECT id, 'SKU-' || id, 100, 'TRY', 3, 'active', 'c', 'u' FROM products;
     INSERT INTO marketplace_accounts (id, marketplace_id, name, credentials_encrypted, settings, is_active, created_at, updated_at)
       VALUES (1, 1, 'Ana Mağaza', 'local-db', NULL, 1, 't', 't');
     INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code, external_product_id,
       last_publish_status, is_managed, created_at, updated_at)
       SELECT id, 1, 'trendyol', 'TY-' || id, 'success', 1, 't', 't' FROM products WHERE id > 230;`,
  ]);
}
