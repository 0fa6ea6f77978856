-- Look-ups of an XML import and the steps after it that otherwise scan a whole source,
-- batch history or job table: the product of a feed item by its code or group, the first
-- failed raw item of a batch, a product's price/stock changes and the duplicate test of
-- a product's waiting jobs.
CREATE INDEX idx_products_source_code ON products(xml_source_id, external_product_code);
CREATE INDEX idx_products_source_group ON products(xml_source_id, group_code);
CREATE INDEX idx_products_source_name ON products(xml_source_id, name);
CREATE INDEX idx_raw_import_items_batch ON raw_import_items(import_batch_id, status);
CREATE INDEX idx_product_changes_product ON product_changes(product_id, status);
CREATE INDEX idx_jobs_related_entity ON jobs(related_entity_type, related_entity_id);
