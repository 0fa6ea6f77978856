ALTER TABLE product_marketplace_syncs ADD COLUMN is_managed INTEGER NOT NULL DEFAULT 1;
ALTER TABLE product_marketplace_syncs ADD COLUMN management_note TEXT;
ALTER TABLE product_marketplace_syncs ADD COLUMN management_updated_at TEXT;
