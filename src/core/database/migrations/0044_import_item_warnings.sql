-- What an import took from a feed item but could not take whole (a missing price, a
-- barcode that is no valid GTIN or that another product holds, a text cut to its bound):
-- the reasons per raw item, and their count per batch, for the source's report.
ALTER TABLE raw_import_items ADD COLUMN warning_message TEXT;
ALTER TABLE import_batches ADD COLUMN warning_items INTEGER NOT NULL DEFAULT 0;
CREATE INDEX idx_raw_import_items_warning ON raw_import_items(import_batch_id, id)
    WHERE warning_message IS NOT NULL;
