-- The product list's filters, each found through an index instead of reading every
-- product. Newest first overall, within one status and within one source, each index
-- carrying the columns a walk tests and joins on, so a walk reads no product row for
-- them (the overall one keeps its name and replaces the narrower index of the same
-- name). Then the distinct category paths and brands (for the mapping filters) with
-- their mappings, and partial indexes over the few variants with a missing price, a
-- negative stock or a missing barcode and the few sync records in the rarer marketplace
-- states, small while such rows are rare. Each partial index's condition is written as
-- the list's query writes it: only then does the planner use it.
DROP INDEX idx_products_updated_at;
CREATE INDEX idx_products_updated_at ON products(updated_at, id, supplier_id, xml_source_id, status);
CREATE INDEX idx_products_status_updated_at ON products(status, updated_at, id, supplier_id, xml_source_id);
CREATE INDEX idx_products_source_updated_at ON products(xml_source_id, updated_at, id, supplier_id, status);
CREATE INDEX idx_products_category_path ON products(category_path);
CREATE INDEX idx_products_brand ON products(brand);
CREATE INDEX idx_category_mappings_path ON category_mappings(source_category_path);
CREATE INDEX idx_brand_mappings_brand ON brand_mappings(source_brand);
CREATE INDEX idx_variants_price_missing ON product_variants(product_id) WHERE sale_price IS NULL OR sale_price <= 0;
CREATE INDEX idx_variants_stock_problem ON product_variants(product_id) WHERE stock_quantity < 0;
CREATE INDEX idx_variants_barcode_missing ON product_variants(product_id) WHERE barcode IS NULL OR TRIM(barcode) = '';
CREATE INDEX idx_product_marketplace_syncs_price_stock_pending ON product_marketplace_syncs(product_id)
WHERE last_price_stock_status LIKE '%pending%' OR last_price_stock_status LIKE '%submitted%'
    OR last_publish_status LIKE '%pending%';
CREATE INDEX idx_product_marketplace_syncs_live_values ON product_marketplace_syncs(product_id)
WHERE COALESCE(is_managed, 1) = 1 AND (marketplace_sale_price IS NOT NULL OR marketplace_stock_quantity IS NOT NULL);
CREATE INDEX idx_product_marketplace_syncs_unmanaged ON product_marketplace_syncs(product_id) WHERE is_managed = 0;
CREATE INDEX idx_product_marketplace_syncs_failed ON product_marketplace_syncs(product_id)
WHERE last_price_stock_status LIKE '%failed%' OR last_publish_status LIKE '%failed%'
    OR last_publish_status LIKE '%error%';
