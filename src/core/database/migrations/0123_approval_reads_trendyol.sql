-- Trendyol's review of a product it took is read again until it decides: when the wait
-- began (`approval_wait_since`, the send Trendyol took), when it was last read
-- (`approval_read_at`), since when neither of its filters lists the product
-- (`approval_not_listed_at`), and when the reads stopped without a word after their
-- last day (`approval_unanswered_at`).
ALTER TABLE product_marketplace_syncs ADD COLUMN approval_wait_since TEXT;
ALTER TABLE product_marketplace_syncs ADD COLUMN approval_read_at TEXT;
ALTER TABLE product_marketplace_syncs ADD COLUMN approval_not_listed_at TEXT;
ALTER TABLE product_marketplace_syncs ADD COLUMN approval_unanswered_at TEXT;

-- A product waiting now waits since its last send.
UPDATE product_marketplace_syncs SET approval_wait_since = COALESCE(last_published_at, updated_at)
WHERE marketplace_code = 'trendyol' AND last_publish_status IN ('success', 'partial')
  AND marketplace_approved_at IS NULL AND marketplace_rejected_at IS NULL;

-- Each account with waiting products has its reads queued, due at once.
INSERT INTO jobs (job_type, status, priority, payload, related_entity_type, related_entity_id, created_at,
                  updated_at)
SELECT 'read_trendyol_approvals', 'pending', 76, json_object('marketplace_id', marketplace_id),
       'marketplace', marketplace_id, strftime('%Y-%m-%dT%H:%M:%S+00:00', 'now'),
       strftime('%Y-%m-%dT%H:%M:%S+00:00', 'now')
FROM (SELECT DISTINCT marketplace_id FROM product_marketplace_syncs WHERE approval_wait_since IS NOT NULL);
