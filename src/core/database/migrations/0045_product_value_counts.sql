-- The products per brand and per category path, which the catalogue mapping lists read at
-- every start, kept by triggers instead of grouped over every product each time. A value
-- whose last product goes loses its row.
CREATE TABLE product_brand_counts (
    brand TEXT PRIMARY KEY,
    product_count INTEGER NOT NULL
) WITHOUT ROWID;
INSERT INTO product_brand_counts (brand, product_count)
SELECT brand, COUNT(*) FROM products WHERE brand IS NOT NULL GROUP BY brand;

CREATE TABLE product_category_counts (
    category_path TEXT PRIMARY KEY,
    product_count INTEGER NOT NULL
) WITHOUT ROWID;
INSERT INTO product_category_counts (category_path, product_count)
SELECT category_path, COUNT(*) FROM products WHERE category_path IS NOT NULL GROUP BY category_path;

CREATE TRIGGER product_value_counts_insert AFTER INSERT ON products BEGIN
    INSERT INTO product_brand_counts (brand, product_count) SELECT new.brand, 1 WHERE new.brand IS NOT NULL
    ON CONFLICT (brand) DO UPDATE SET product_count = product_count + 1;
    INSERT INTO product_category_counts (category_path, product_count)
    SELECT new.category_path, 1 WHERE new.category_path IS NOT NULL
    ON CONFLICT (category_path) DO UPDATE SET product_count = product_count + 1;
END;

CREATE TRIGGER product_value_counts_delete AFTER DELETE ON products BEGIN
    UPDATE product_brand_counts SET product_count = product_count - 1 WHERE brand = old.brand;
    DELETE FROM product_brand_counts WHERE brand = old.brand AND product_count <= 0;
    UPDATE product_category_counts SET product_count = product_count - 1 WHERE category_path = old.category_path;
    DELETE FROM product_category_counts WHERE category_path = old.category_path AND product_count <= 0;
END;

CREATE TRIGGER product_brand_counts_update AFTER UPDATE OF brand ON products
WHEN old.brand IS NOT new.brand
BEGIN
    UPDATE product_brand_counts SET product_count = product_count - 1 WHERE brand = old.brand;
    DELETE FROM product_brand_counts WHERE brand = old.brand AND product_count <= 0;
    INSERT INTO product_brand_counts (brand, product_count) SELECT new.brand, 1 WHERE new.brand IS NOT NULL
    ON CONFLICT (brand) DO UPDATE SET product_count = product_count + 1;
END;

CREATE TRIGGER product_category_counts_update AFTER UPDATE OF category_path ON products
WHEN old.category_path IS NOT new.category_path
BEGIN
    UPDATE product_category_counts SET product_count = product_count - 1 WHERE category_path = old.category_path;
    DELETE FROM product_category_counts WHERE category_path = old.category_path AND product_count <= 0;
    INSERT INTO product_category_counts (category_path, product_count)
    SELECT new.category_path, 1 WHERE new.category_path IS NOT NULL
    ON CONFLICT (category_path) DO UPDATE SET product_count = product_count + 1;
END;
