-- A writer of many products (the feed import) indexes their search rows in bulk, once per
-- transaction, instead of row by row: the trigram index of a row written inside a
-- transaction is written out again at every later statement of it, so row by row a
-- chunk of 500 products left some 2,000 small segments to merge. While a connection
-- defers (`velmora_search_deferred` records the row's id and answers 1), the insert and
-- update triggers leave the row to the writer, which indexes the recorded rows before it
-- commits; on every other connection they index at once, as before. A change of a row's
-- id, or of a variant's product, is always indexed at once.
DROP TRIGGER product_search_insert;
DROP TRIGGER product_search_update;
DROP TRIGGER variant_search_insert;
DROP TRIGGER variant_search_update;

CREATE TRIGGER product_search_insert AFTER INSERT ON products
WHEN velmora_search_deferred('product', new.id) = 0
BEGIN
    INSERT INTO product_search_texts (id, name, brand, category_path, external_product_code, group_code)
    VALUES (new.id, velmora_fold(new.name), velmora_fold(new.brand), velmora_fold(new.category_path),
        velmora_fold(new.external_product_code), velmora_fold(new.group_code));
    INSERT INTO products_search (rowid, name, brand, category_path, external_product_code, group_code)
    SELECT id, name, brand, category_path, external_product_code, group_code FROM product_search_texts
    WHERE id = new.id;
END;

-- An import rewrites every product it sees; only a changed searched value re-indexes it.
CREATE TRIGGER product_search_update AFTER UPDATE OF id, name, brand, category_path, external_product_code,
group_code ON products
WHEN old.id IS NOT new.id OR ((old.name IS NOT new.name OR old.brand IS NOT new.brand
    OR old.category_path IS NOT new.category_path OR old.external_product_code IS NOT new.external_product_code
    OR old.group_code IS NOT new.group_code) AND velmora_search_deferred('product', new.id) = 0)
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

CREATE TRIGGER variant_search_insert AFTER INSERT ON product_variants
WHEN velmora_search_deferred('variant', new.id) = 0
BEGIN
    INSERT INTO variant_search_texts (product_id, variant_id, sku, barcode)
    VALUES (new.product_id, new.id, velmora_fold(new.sku), velmora_fold(new.barcode));
    INSERT INTO variants_search (rowid, sku, barcode)
    SELECT variant_id, sku, barcode FROM variant_search_texts
    WHERE product_id = new.product_id AND variant_id = new.id;
END;

CREATE TRIGGER variant_search_update AFTER UPDATE OF id, product_id, sku, barcode ON product_variants
WHEN old.id IS NOT new.id OR old.product_id IS NOT new.product_id
    OR ((old.sku IS NOT new.sku OR old.barcode IS NOT new.barcode)
        AND velmora_search_deferred('variant', new.id) = 0)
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
