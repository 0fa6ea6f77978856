CREATE TABLE IF NOT EXISTS xml_catalog_mappings (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    xml_source_id INTEGER NOT NULL REFERENCES xml_sources(id),
    mapping_type TEXT NOT NULL CHECK (mapping_type IN ('brand', 'category')),
    source_value TEXT NOT NULL,
    target_id INTEGER,
    target_label TEXT,
    create_new INTEGER NOT NULL DEFAULT 0,
    score INTEGER NOT NULL DEFAULT 0,
    product_count INTEGER NOT NULL DEFAULT 0,
    is_approved INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);

CREATE UNIQUE INDEX IF NOT EXISTS idx_xml_catalog_mappings_unique ON xml_catalog_mappings(xml_source_id, mapping_type, source_value);
CREATE INDEX IF NOT EXISTS idx_xml_catalog_mappings_source ON xml_catalog_mappings(xml_source_id, mapping_type);
