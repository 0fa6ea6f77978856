-- The stock a source's "in stock" words stand for is the seller's to give: NULL until
-- given, and then an "in stock" item without a quantity keeps no known stock. SQLite
-- cannot drop NOT NULL in place, so the table is rebuilt with every row and id kept.
-- The tables that reference xml_sources keep naming it: the drop's check of their rows
-- is deferred to the commit, by when the same ids stand in the rebuilt table again.
CREATE TEMP TABLE xml_sources_kept AS SELECT * FROM main.xml_sources;
CREATE TEMP TABLE xml_sources_kept_sequence AS SELECT seq FROM main.sqlite_sequence WHERE name = 'xml_sources';
PRAGMA defer_foreign_keys = ON;
DROP TABLE main.xml_sources;

CREATE TABLE main.xml_sources (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    supplier_id INTEGER NOT NULL REFERENCES suppliers(id),
    name TEXT NOT NULL,
    source_type TEXT NOT NULL,
    source_url TEXT,
    file_path TEXT,
    auth_type TEXT DEFAULT 'none',
    auth_username TEXT,
    auth_password_encrypted TEXT,
    product_node_path TEXT,
    variant_mode TEXT NOT NULL DEFAULT 'single',
    group_code_field TEXT,
    is_active INTEGER NOT NULL DEFAULT 1,
    last_imported_at TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    missing_product_policy TEXT NOT NULL DEFAULT 'passive_stock_zero_after_grace',
    missing_grace_days INTEGER NOT NULL DEFAULT 2,
    missing_drop_threshold_percent REAL NOT NULL DEFAULT 70,
    missing_send_stock_zero INTEGER NOT NULL DEFAULT 1,
    missing_auto_passive INTEGER NOT NULL DEFAULT 1,
    price_stock_update_policy TEXT NOT NULL DEFAULT 'auto_price_stock',
    price_stock_check_enabled INTEGER NOT NULL DEFAULT 0,
    price_stock_check_interval_minutes INTEGER NOT NULL DEFAULT 240,
    last_price_stock_checked_at TEXT,
    in_stock_quantity INTEGER,
    prices_exclude_vat INTEGER NOT NULL DEFAULT 0
);
-- Existing sources keep their value: a 1 the seller chose cannot be told from the old default.
INSERT INTO main.xml_sources (id, supplier_id, name, source_type, source_url, file_path, auth_type, auth_username,
    auth_password_encrypted, product_node_path, variant_mode, group_code_field, is_active, last_imported_at,
    created_at, updated_at, missing_product_policy, missing_grace_days, missing_drop_threshold_percent,
    missing_send_stock_zero, missing_auto_passive, price_stock_update_policy, price_stock_check_enabled,
    price_stock_check_interval_minutes, last_price_stock_checked_at, in_stock_quantity, prices_exclude_vat)
SELECT id, supplier_id, name, source_type, source_url, file_path, auth_type, auth_username,
    auth_password_encrypted, product_node_path, variant_mode, group_code_field, is_active, last_imported_at,
    created_at, updated_at, missing_product_policy, missing_grace_days, missing_drop_threshold_percent,
    missing_send_stock_zero, missing_auto_passive, price_stock_update_policy, price_stock_check_enabled,
    price_stock_check_interval_minutes, last_price_stock_checked_at, in_stock_quantity, prices_exclude_vat
FROM xml_sources_kept;
-- Ids of deleted sources stay unused.
DELETE FROM main.sqlite_sequence WHERE name = 'xml_sources';
INSERT INTO main.sqlite_sequence (name, seq)
SELECT 'xml_sources', MAX(COALESCE((SELECT seq FROM xml_sources_kept_sequence), 0),
    COALESCE((SELECT MAX(id) FROM main.xml_sources), 0));
DROP TABLE xml_sources_kept;
DROP TABLE xml_sources_kept_sequence;
PRAGMA defer_foreign_keys = OFF;

CREATE INDEX idx_xml_sources_supplier ON xml_sources(supplier_id);
CREATE TRIGGER xml_source_counts_source_delete AFTER DELETE ON xml_sources BEGIN
    DELETE FROM xml_source_product_counts WHERE xml_source_id = old.id;
END;
