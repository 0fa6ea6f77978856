ALTER TABLE product_marketplace_syncs ADD COLUMN marketplace_sale_price REAL;
ALTER TABLE product_marketplace_syncs ADD COLUMN marketplace_stock_quantity INTEGER;
ALTER TABLE product_marketplace_syncs ADD COLUMN marketplace_currency TEXT;
ALTER TABLE product_marketplace_syncs ADD COLUMN marketplace_listing_status TEXT;
ALTER TABLE product_marketplace_syncs ADD COLUMN marketplace_last_seen_at TEXT;

ALTER TABLE marketplace_variant_links ADD COLUMN marketplace_sale_price REAL;
ALTER TABLE marketplace_variant_links ADD COLUMN marketplace_stock_quantity INTEGER;
ALTER TABLE marketplace_variant_links ADD COLUMN marketplace_currency TEXT;
ALTER TABLE marketplace_variant_links ADD COLUMN marketplace_listing_status TEXT;
