-- The import run that detected each price/stock change, so that the changes of a
-- source's older runs can be removed by the runs that follow (the price/stock report
-- shows the latest ones). Changes stored before are given the run of their product's
-- source that had started last when they were detected; those older than every run keep
-- none and stay.
ALTER TABLE product_changes ADD COLUMN import_batch_id INTEGER;

CREATE INDEX idx_import_batches_source_started ON import_batches(xml_source_id, started_at);

UPDATE product_changes SET import_batch_id = (
    SELECT b.id FROM import_batches b JOIN products p ON p.xml_source_id = b.xml_source_id
    WHERE p.id = product_changes.product_id AND b.started_at <= product_changes.detected_at
    ORDER BY b.started_at DESC, b.id DESC LIMIT 1
);

CREATE INDEX idx_product_changes_batch ON product_changes(import_batch_id);
