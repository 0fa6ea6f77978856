-- The product list's search folds case the Turkish way (velmora_fold: İ/I/ı → i, ş → s, ğ → g,
-- ü → u, ö → o, ç → c, and lower case), and also finds a product by a variant's SKU or barcode.
-- The folded texts are kept beside the rows they come from, so that the list tests a row
-- without folding it again, and the trigram indexes are built over those texts: a search
-- for "GÖMLEK" finds the trigrams of "gomlek". The indexes only narrow the rows down; the
-- folded LIKE test decides.
DROP TRIGGER products_search_insert;
DROP TRIGGER products_search_delete;
DROP TRIGGER products_search_update;
DROP TABLE products_search;

-- One row per product (its id), the searched columns folded.
CREATE TABLE product_search_texts (
    id INTEGER PRIMARY KEY,
    name TEXT,
    brand TEXT,
    category_path TEXT,
    external_product_code TEXT,
    group_code TEXT
);
CREATE VIRTUAL TABLE products_search USING fts5(
    name, brand, category_path, external_product_code, group_code,
    content='product_search_texts', content_rowid='id', tokenize='trigram', detail='none'
);

-- One row per variant, by product: its SKU and barcode folded. The trigram index's rowid
-- is the variant's id.
CREATE TABLE variant_search_texts (
    product_id INTEGER NOT NULL,
    variant_id INTEGER NOT NULL,
    sku TEXT,
    barcode TEXT,
    PRIMARY KEY (product_id, variant_id)
) WITHOUT ROWID;
CREATE VIRTUAL TABLE variants_search USING fts5(
    sku, barcode, content='', tokenize='trigram', detail='none'
);

INSERT INTO product_search_texts (id, name, brand, category_path, external_product_code, group_code)
SELECT id, velmora_fold(name), velmora_fold(brand), velmora_fold(category_path),
    velmora_fold(external_product_code), velmora_fold(group_code) FROM products;
INSERT INTO products_search (products_search) VALUES ('rebuild');
INSERT INTO variant_search_texts (product_id, variant_id, sku, barcode)
SELECT product_id, id, velmora_fold(sku), velmora_fold(barcode) FROM product_variants;
INSERT INTO variants_search (rowid, sku, barcode) SELECT variant_id, sku, barcode FROM variant_search_texts;

CREATE TRIGGER product_search_insert AFTER INSERT ON products BEGIN
    INSERT INTO product_search_texts (id, name, brand, category_path, external_product_code, group_code)
    VALUES (new.id, velmora_fold(new.name), velmora_fold(new.brand), velmora_fold(new.category_path),
        velmora_fold(new.external_product_code), velmora_fold(new.group_code));
    INSERT INTO products_search (rowid, name, brand, category_path, external_product_code, group_code)
    SELECT id, name, brand, category_path, external_product_code, group_code FROM product_search_texts
    WHERE id = new.id;
END;

CREATE TRIGGER product_search_delete AFTER DELETE ON products BEGIN
    INSERT INTO products_search (products_search, rowid, name, brand, category_path, external_product_code,
        group_code)
    SELECT 'delete', id, name, brand, category_path, external_product_code, group_code
    FROM product_search_texts WHERE id = old.id;
    DELETE FROM product_search_texts WHERE id = old.id;
END;

-- An import rewrites every product it sees; only a changed searched value re-indexes it.
CREATE TRIGGER product_search_update AFTER UPDATE OF id, name, brand, category_path, external_product_code,
group_code ON products
WHEN old.id IS NOT new.id OR old.name IS NOT new.name OR old.brand IS NOT new.brand
    OR old.category_path IS NOT new.category_path OR old.external_product_code IS NOT new.external_product_code
    OR old.group_code IS NOT new.group_code
BEGIN
    INSERT INTO products_search (products_search, rowid, name, brand, category_path, external_product_code,
        group_code)
    SELECT 'delete', id, name, brand, category_path, external_product_code, group_code
    FROM product_search_texts WHERE id = old.id;
    DELETE FROM product_search_texts WHERE id = old.id;
    INSERT INTO product_search_texts (id, name, brand, category_path, external_product_code, group_code)
    VALUES (new.id, velmora_fold(new.name), velmora_fold(new.brand), velmora_fold(new.category_path),
        velmora_fold(new.external_product_code), velmora_fold(new.group_code));
    INSERT INTO products_search (rowid, name, brand, category_path, external_product_code, group_code)
    SELECT id, name, brand, category_path, external_product_code, group_code FROM product_search_texts
    WHERE id = new.id;
END;

CREATE TRIGGER variant_search_insert AFTER INSERT ON product_variants BEGIN
    INSERT INTO variant_search_texts (product_id, variant_id, sku, barcode)
    VALUES (new.product_id, new.id, velmora_fold(new.sku), velmora_fold(new.barcode));
    INSERT INTO variants_search (rowid, sku, barcode)
    SELECT variant_id, sku, barcode FROM variant_search_texts
    WHERE product_id = new.product_id AND variant_id = new.id;
END;

CREATE TRIGGER variant_search_delete AFTER DELETE ON product_variants BEGIN
    INSERT INTO variants_search (variants_search, rowid, sku, barcode)
    SELECT 'delete', variant_id, sku, barcode FROM variant_search_texts
    WHERE product_id = old.product_id AND variant_id = old.id;
    DELETE FROM variant_search_texts WHERE product_id = old.product_id AND variant_id = old.id;
END;

CREATE TRIGGER variant_search_update AFTER UPDATE OF id, product_id, sku, barcode ON product_variants
WHEN old.id IS NOT new.id OR old.product_id IS NOT new.product_id OR old.sku IS NOT new.sku
    OR old.barcode IS NOT new.barcode
BEGIN
    INSERT INTO variants_search (variants_search, rowid, sku, barcode)
    SELECT 'delete', variant_id, sku, barcode FROM variant_search_texts
    WHERE product_id = old.product_id AND variant_id = old.id;
    DELETE FROM variant_search_texts WHERE product_id = old.product_id AND variant_id = old.id;
    INSERT INTO variant_search_texts (product_id, variant_id, sku, barcode)
    VALUES (new.product_id, new.id, velmora_fold(new.sku), velmora_fold(new.barcode));
    INSERT INTO variants_search (rowid, sku, barcode)
    SELECT variant_id, sku, barcode FROM variant_search_texts
    WHERE product_id = new.product_id AND variant_id = new.id;
END;
