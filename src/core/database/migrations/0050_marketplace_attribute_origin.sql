-- Where a category attribute and a value come from: 'marketplace' when read from the
-- marketplace's own attribute list, 'default' for the built-in set given to categories of a
-- marketplace that cannot list attributes. The attribute keeps the marketplace's slicer and
-- multiple-value flags; a value keeps the time it was read.
ALTER TABLE marketplace_category_attributes ADD COLUMN origin TEXT NOT NULL DEFAULT 'default';
ALTER TABLE marketplace_category_attributes ADD COLUMN is_slicer INTEGER NOT NULL DEFAULT 0;
ALTER TABLE marketplace_category_attributes ADD COLUMN allows_multiple_values INTEGER NOT NULL DEFAULT 0;
ALTER TABLE marketplace_attribute_values ADD COLUMN origin TEXT NOT NULL DEFAULT 'default';
ALTER TABLE marketplace_attribute_values ADD COLUMN last_synced_at TEXT;
CREATE INDEX idx_marketplace_category_attributes_category
    ON marketplace_category_attributes(marketplace_id, marketplace_category_id);
CREATE INDEX idx_marketplace_attribute_values_attribute
    ON marketplace_attribute_values(marketplace_id, marketplace_attribute_id);
