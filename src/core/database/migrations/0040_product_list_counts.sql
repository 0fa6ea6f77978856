-- Counts the source list and the product list read at every start, kept by triggers
-- instead of counted over every product each time.
--
-- Per XML source: its products, and those with a local category, a local brand and both.
CREATE TABLE xml_source_product_counts (
    xml_source_id INTEGER PRIMARY KEY,
    product_count INTEGER NOT NULL DEFAULT 0,
    category_ready_count INTEGER NOT NULL DEFAULT 0,
    brand_ready_count INTEGER NOT NULL DEFAULT 0,
    ready_count INTEGER NOT NULL DEFAULT 0
);
INSERT INTO xml_source_product_counts (xml_source_id, product_count, category_ready_count, brand_ready_count,
    ready_count)
SELECT xml_source_id, COUNT(*), COUNT(local_category_id), COUNT(local_brand_id),
    SUM(local_category_id IS NOT NULL AND local_brand_id IS NOT NULL)
FROM products GROUP BY xml_source_id;

CREATE TRIGGER xml_source_counts_insert AFTER INSERT ON products BEGIN
    INSERT OR IGNORE INTO xml_source_product_counts (xml_source_id) VALUES (new.xml_source_id);
    UPDATE xml_source_product_counts SET product_count = product_count + 1,
        category_ready_count = category_ready_count + (new.local_category_id IS NOT NULL),
        brand_ready_count = brand_ready_count + (new.local_brand_id IS NOT NULL),
        ready_count = ready_count + (new.local_category_id IS NOT NULL AND new.local_brand_id IS NOT NULL)
    WHERE xml_source_id = new.xml_source_id;
END;

CREATE TRIGGER xml_source_counts_delete AFTER DELETE ON products BEGIN
    UPDATE xml_source_product_counts SET product_count = product_count - 1,
        category_ready_count = category_ready_count - (old.local_category_id IS NOT NULL),
        brand_ready_count = brand_ready_count - (old.local_brand_id IS NOT NULL),
        ready_count = ready_count - (old.local_category_id IS NOT NULL AND old.local_brand_id IS NOT NULL)
    WHERE xml_source_id = old.xml_source_id;
END;

CREATE TRIGGER xml_source_counts_update AFTER UPDATE OF xml_source_id, local_category_id, local_brand_id
ON products
WHEN old.xml_source_id IS NOT new.xml_source_id OR (old.local_category_id IS NULL) <> (new.local_category_id IS NULL)
    OR (old.local_brand_id IS NULL) <> (new.local_brand_id IS NULL)
BEGIN
    UPDATE xml_source_product_counts SET product_count = product_count - 1,
        category_ready_count = category_ready_count - (old.local_category_id IS NOT NULL),
        brand_ready_count = brand_ready_count - (old.local_brand_id IS NOT NULL),
        ready_count = ready_count - (old.local_category_id IS NOT NULL AND old.local_brand_id IS NOT NULL)
    WHERE xml_source_id = old.xml_source_id;
    INSERT OR IGNORE INTO xml_source_product_counts (xml_source_id) VALUES (new.xml_source_id);
    UPDATE xml_source_product_counts SET product_count = product_count + 1,
        category_ready_count = category_ready_count + (new.local_category_id IS NOT NULL),
        brand_ready_count = brand_ready_count + (new.local_brand_id IS NOT NULL),
        ready_count = ready_count + (new.local_category_id IS NOT NULL AND new.local_brand_id IS NOT NULL)
    WHERE xml_source_id = new.xml_source_id;
END;

CREATE TRIGGER xml_source_counts_source_delete AFTER DELETE ON xml_sources BEGIN
    DELETE FROM xml_source_product_counts WHERE xml_source_id = old.id;
END;

-- The products without any image (product- or variant-level), for the list's
-- "image_missing" filter: few where most products have images, none where all have.
CREATE TABLE products_without_images (product_id INTEGER PRIMARY KEY);
INSERT INTO products_without_images (product_id)
SELECT p.id FROM products p WHERE NOT EXISTS (SELECT 1 FROM product_images i WHERE i.product_id = p.id);

CREATE TRIGGER products_without_images_insert AFTER INSERT ON products BEGIN
    INSERT OR IGNORE INTO products_without_images (product_id)
    SELECT new.id WHERE NOT EXISTS (SELECT 1 FROM product_images i WHERE i.product_id = new.id);
END;

CREATE TRIGGER products_without_images_delete AFTER DELETE ON products BEGIN
    DELETE FROM products_without_images WHERE product_id = old.id;
END;

CREATE TRIGGER products_without_images_renumber AFTER UPDATE OF id ON products WHEN old.id IS NOT new.id BEGIN
    DELETE FROM products_without_images WHERE product_id = old.id;
    INSERT OR IGNORE INTO products_without_images (product_id)
    SELECT new.id WHERE NOT EXISTS (SELECT 1 FROM product_images i WHERE i.product_id = new.id);
END;

CREATE TRIGGER product_images_added AFTER INSERT ON product_images BEGIN
    DELETE FROM products_without_images WHERE product_id = new.product_id;
END;

CREATE TRIGGER product_images_removed AFTER DELETE ON product_images
WHEN NOT EXISTS (SELECT 1 FROM product_images i WHERE i.product_id = old.product_id)
    AND EXISTS (SELECT 1 FROM products p WHERE p.id = old.product_id)
BEGIN
    INSERT OR IGNORE INTO products_without_images (product_id) VALUES (old.product_id);
END;

CREATE TRIGGER product_images_moved AFTER UPDATE OF product_id ON product_images
WHEN old.product_id IS NOT new.product_id
BEGIN
    DELETE FROM products_without_images WHERE product_id = new.product_id;
    INSERT OR IGNORE INTO products_without_images (product_id)
    SELECT old.product_id WHERE NOT EXISTS (SELECT 1 FROM product_images i WHERE i.product_id = old.product_id)
        AND EXISTS (SELECT 1 FROM products p WHERE p.id = old.product_id);
END;
