-- When the marketplace's own listing of approved products (or its product filter) first
-- showed the product: until then a product the marketplace took waits for approval, even
-- when a price/stock update of it was accepted.
ALTER TABLE product_marketplace_syncs ADD COLUMN marketplace_approved_at TEXT;
-- What a listing read showed before this column counts as approved.
UPDATE product_marketplace_syncs SET marketplace_approved_at = marketplace_last_seen_at
WHERE marketplace_last_seen_at IS NOT NULL AND marketplace_listing_status IS NOT NULL;
