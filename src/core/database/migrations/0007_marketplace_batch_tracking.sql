ALTER TABLE product_marketplace_syncs ADD COLUMN last_publish_batch_id TEXT;
ALTER TABLE product_marketplace_syncs ADD COLUMN last_publish_batch_status TEXT;
ALTER TABLE product_marketplace_syncs ADD COLUMN last_publish_batch_checked_at TEXT;
ALTER TABLE product_marketplace_syncs ADD COLUMN last_price_stock_batch_id TEXT;
ALTER TABLE product_marketplace_syncs ADD COLUMN last_price_stock_batch_status TEXT;
ALTER TABLE product_marketplace_syncs ADD COLUMN last_price_stock_batch_checked_at TEXT;

CREATE INDEX idx_product_marketplace_syncs_publish_batch ON product_marketplace_syncs(marketplace_id, last_publish_batch_id);
CREATE INDEX idx_product_marketplace_syncs_price_stock_batch ON product_marketplace_syncs(marketplace_id, last_price_stock_batch_id);
