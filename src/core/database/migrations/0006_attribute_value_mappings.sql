CREATE TABLE attribute_value_mappings (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    marketplace_id INTEGER NOT NULL REFERENCES marketplaces(id),
    marketplace_category_id TEXT NOT NULL,
    marketplace_attribute_id TEXT NOT NULL,
    source_value TEXT NOT NULL,
    marketplace_value_id TEXT,
    marketplace_value_name TEXT NOT NULL,
    is_active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);

CREATE INDEX idx_attribute_value_mappings_attribute ON attribute_value_mappings(marketplace_id, marketplace_category_id, marketplace_attribute_id);
CREATE INDEX idx_attribute_value_mappings_source ON attribute_value_mappings(marketplace_id, marketplace_category_id, marketplace_attribute_id, source_value);
