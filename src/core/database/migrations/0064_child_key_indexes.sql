-- Every row that points at a product or a variant is found by an index: deleting a
-- product checks each foreign key that points at it, and without these every check
-- scans the whole child table.
CREATE INDEX IF NOT EXISTS idx_product_images_variant ON product_images(variant_id);
CREATE INDEX IF NOT EXISTS idx_product_snapshots_product ON product_snapshots(product_id);
CREATE INDEX IF NOT EXISTS idx_product_snapshots_variant ON product_snapshots(variant_id);
CREATE INDEX IF NOT EXISTS idx_product_changes_variant ON product_changes(variant_id);
CREATE INDEX IF NOT EXISTS idx_price_stock_history_product ON product_change_price_stock_history(product_id);
CREATE INDEX IF NOT EXISTS idx_price_stock_history_variant ON product_change_price_stock_history(variant_id);
CREATE INDEX IF NOT EXISTS idx_price_stock_history_marketplace
    ON product_change_price_stock_history(marketplace_id);
CREATE INDEX IF NOT EXISTS idx_marketplace_variant_links_variant ON marketplace_variant_links(variant_id);
CREATE INDEX IF NOT EXISTS idx_marketplace_variant_links_account
    ON marketplace_variant_links(marketplace_account_id);
CREATE INDEX IF NOT EXISTS idx_sync_variants_variant ON product_marketplace_sync_variants(variant_id);
CREATE INDEX IF NOT EXISTS idx_sync_variants_marketplace ON product_marketplace_sync_variants(marketplace_id);
CREATE INDEX IF NOT EXISTS idx_marketplace_order_items_product ON marketplace_order_items(product_id);
CREATE INDEX IF NOT EXISTS idx_marketplace_order_items_variant ON marketplace_order_items(variant_id);
CREATE INDEX IF NOT EXISTS idx_raw_import_items_source ON raw_import_items(xml_source_id);
CREATE INDEX IF NOT EXISTS idx_marketplace_accounts_marketplace ON marketplace_accounts(marketplace_id);
CREATE INDEX IF NOT EXISTS idx_brand_mappings_supplier ON brand_mappings(supplier_id);
CREATE INDEX IF NOT EXISTS idx_category_mappings_supplier ON category_mappings(supplier_id);
CREATE INDEX IF NOT EXISTS idx_attribute_mappings_marketplace ON attribute_mappings(marketplace_id);
CREATE INDEX IF NOT EXISTS idx_local_categories_parent ON local_categories(parent_id);
CREATE INDEX IF NOT EXISTS idx_marketplace_listing_codes_marketplace ON marketplace_listing_codes(marketplace_id);
