-- The first approval column was filled from every stored listing status, and a price/stock
-- send writes that status itself: such a row was never shown approved by the marketplace.
-- Only what the backfill wrote is cleared: a value set to the listing's seen time before the
-- approval column existed, on a row that no listing read (import or match) made.
UPDATE product_marketplace_syncs SET marketplace_approved_at = NULL
WHERE marketplace_approved_at IS NOT NULL
  AND marketplace_approved_at = marketplace_last_seen_at
  AND COALESCE(last_publish_status, '') NOT IN ('matched', 'manual_matched', 'imported')
  AND julianday(marketplace_approved_at) <
      (SELECT julianday(installed_on) FROM schema_migrations WHERE version = 61 AND success);
