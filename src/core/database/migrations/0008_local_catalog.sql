CREATE TABLE local_brands (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    normalized_name TEXT NOT NULL UNIQUE,
    is_active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);

CREATE TABLE local_categories (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    parent_id INTEGER REFERENCES local_categories(id),
    name TEXT NOT NULL,
    full_path TEXT NOT NULL,
    normalized_path TEXT NOT NULL UNIQUE,
    is_active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);

ALTER TABLE products ADD COLUMN local_brand_id INTEGER;
ALTER TABLE products ADD COLUMN local_category_id INTEGER;

CREATE INDEX idx_local_brands_normalized ON local_brands(normalized_name);
CREATE INDEX idx_local_categories_normalized ON local_categories(normalized_path);
CREATE INDEX idx_products_local_brand ON products(local_brand_id);
CREATE INDEX idx_products_local_category ON products(local_category_id);

INSERT OR IGNORE INTO local_brands (name, normalized_name, is_active, created_at, updated_at)
SELECT MIN(TRIM(brand)), LOWER(TRIM(brand)), 1,
       COALESCE(MIN(created_at), datetime('now')), COALESCE(MAX(updated_at), datetime('now'))
FROM products
WHERE brand IS NOT NULL AND TRIM(brand) != ''
GROUP BY LOWER(TRIM(brand));

UPDATE products
SET local_brand_id = (SELECT lb.id FROM local_brands lb WHERE lb.normalized_name = LOWER(TRIM(products.brand)))
WHERE brand IS NOT NULL AND TRIM(brand) != '';

INSERT OR IGNORE INTO local_categories (parent_id, name, full_path, normalized_path, is_active, created_at, updated_at)
SELECT NULL, MIN(TRIM(category_path)), MIN(TRIM(category_path)), LOWER(TRIM(category_path)), 1,
       COALESCE(MIN(created_at), datetime('now')), COALESCE(MAX(updated_at), datetime('now'))
FROM products
WHERE category_path IS NOT NULL AND TRIM(category_path) != ''
GROUP BY LOWER(TRIM(category_path));

UPDATE products
SET local_category_id = (SELECT lc.id FROM local_categories lc WHERE lc.normalized_path = LOWER(TRIM(products.category_path)))
WHERE category_path IS NOT NULL AND TRIM(category_path) != '';
