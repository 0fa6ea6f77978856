ALTER TABLE product_changes ADD COLUMN queued_job_id INTEGER;
ALTER TABLE product_changes ADD COLUMN queued_job_status TEXT;
ALTER TABLE product_changes ADD COLUMN queued_job_message TEXT;
ALTER TABLE product_changes ADD COLUMN queued_job_updated_at TEXT;

CREATE INDEX idx_product_changes_queued_job ON product_changes(queued_job_id);
