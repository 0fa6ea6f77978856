-- An order line is linked to the variant its barcode or SKU names in the catalogue the
-- profile reads: for a profile that reads a main catalogue, a product of that profile's
-- file, which the foreign keys to this file's products could not name. The lines keep
-- the links as plain ids; deleting a product of this file still clears them (the
-- deletion does so itself).
CREATE TABLE marketplace_order_items_linked (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    order_id INTEGER NOT NULL REFERENCES marketplace_orders(id),
    product_id INTEGER,
    variant_id INTEGER,
    marketplace_line_id TEXT,
    sku TEXT,
    barcode TEXT,
    product_name TEXT NOT NULL,
    quantity INTEGER NOT NULL DEFAULT 1,
    unit_price REAL NOT NULL DEFAULT 0,
    tax_rate REAL,
    tax_amount REAL NOT NULL DEFAULT 0,
    line_total REAL NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL
);

INSERT INTO marketplace_order_items_linked (id, order_id, product_id, variant_id, marketplace_line_id, sku, barcode,
product_name, quantity, unit_price, tax_rate, tax_amount, line_total, created_at)
SELECT id, order_id, product_id, variant_id, marketplace_line_id, sku, barcode, product_name, quantity, unit_price,
tax_rate, tax_amount, line_total, created_at FROM marketplace_order_items;

DROP TABLE marketplace_order_items;
ALTER TABLE marketplace_order_items_linked RENAME TO marketplace_order_items;
CREATE INDEX idx_marketplace_order_items_order ON marketplace_order_items(order_id);
