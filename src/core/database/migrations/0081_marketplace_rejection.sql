-- Trendyol's word on a product it has not approved: when its unapproved-products filter
-- showed the product rejected, with its reasons (a JSON array of texts); and the error of
-- the last approval read that could not be done, shown until a read succeeds.
ALTER TABLE product_marketplace_syncs ADD COLUMN marketplace_rejected_at TEXT;
ALTER TABLE product_marketplace_syncs ADD COLUMN marketplace_rejection_reasons TEXT;
ALTER TABLE product_marketplace_syncs ADD COLUMN approval_read_error TEXT;
