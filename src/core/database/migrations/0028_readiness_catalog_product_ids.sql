-- A readiness check refers to the product of the catalogue it read, which for a profile
-- that uses a main catalogue lives in another database: the row keeps the catalogue's
-- product id and no longer references this database's products, so it can neither fail
-- nor bind to an unrelated local product that happens to share the id.
CREATE TABLE product_marketplace_readiness_new (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    marketplace_id INTEGER NOT NULL REFERENCES marketplaces(id),
    product_id INTEGER NOT NULL,
    status TEXT NOT NULL,
    missing_fields TEXT,
    checked_at TEXT NOT NULL
);
INSERT INTO product_marketplace_readiness_new (id, marketplace_id, product_id, status, missing_fields, checked_at)
SELECT id, marketplace_id, product_id, status, missing_fields, checked_at FROM product_marketplace_readiness;
DROP TABLE product_marketplace_readiness;
ALTER TABLE product_marketplace_readiness_new RENAME TO product_marketplace_readiness;
CREATE INDEX idx_readiness_status ON product_marketplace_readiness(marketplace_id, status);
CREATE INDEX idx_readiness_product ON product_marketplace_readiness(product_id, marketplace_id, checked_at);
