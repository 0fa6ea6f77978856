-- The products a deletion job still has to delete, noted when the job is queued: the job
-- deletes them in batches, each batch with its queue rows in one transaction, so a run cut
-- short by a stop or a crash resumes with exactly the products that are left.
CREATE TABLE product_deletion_queue (
    job_id INTEGER NOT NULL REFERENCES jobs(id) ON DELETE CASCADE,
    product_id INTEGER NOT NULL,
    PRIMARY KEY (job_id, product_id)
) WITHOUT ROWID;
