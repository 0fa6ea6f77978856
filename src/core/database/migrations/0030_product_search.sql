-- Substring search of the product list: every trigram of the searched product columns,
-- so a search for a few characters reads the rows that hold them instead of every row.
-- The index only narrows the rows down; each is still tested with the list's LIKE
-- pattern. No positions are kept (detail=none): the index stays small and the pattern
-- test decides.
CREATE VIRTUAL TABLE products_search USING fts5(
    name, brand, category_path, external_product_code, group_code,
    content='products', content_rowid='id', tokenize='trigram', detail='none'
);
INSERT INTO products_search (products_search) VALUES ('rebuild');

CREATE TRIGGER products_search_insert AFTER INSERT ON products BEGIN
    INSERT INTO products_search (rowid, name, brand, category_path, external_product_code, group_code)
    VALUES (new.id, new.name, new.brand, new.category_path, new.external_product_code, new.group_code);
END;

CREATE TRIGGER products_search_delete AFTER DELETE ON products BEGIN
    INSERT INTO products_search (products_search, rowid, name, brand, category_path, external_product_code,
    group_code) VALUES ('delete', old.id, old.name, old.brand, old.category_path, old.external_product_code,
    old.group_code);
END;

-- An import rewrites every product it sees; only a changed searched value re-indexes it.
CREATE TRIGGER products_search_update AFTER UPDATE OF id, name, brand, category_path, external_product_code,
group_code ON products
WHEN old.id IS NOT new.id OR old.name IS NOT new.name OR old.brand IS NOT new.brand
    OR old.category_path IS NOT new.category_path OR old.external_product_code IS NOT new.external_product_code
    OR old.group_code IS NOT new.group_code
BEGIN
    INSERT INTO products_search (products_search, rowid, name, brand, category_path, external_product_code,
    group_code) VALUES ('delete', old.id, old.name, old.brand, old.category_path, old.external_product_code,
    old.group_code);
    INSERT INTO products_search (rowid, name, brand, category_path, external_product_code, group_code)
    VALUES (new.id, new.name, new.brand, new.category_path, new.external_product_code, new.group_code);
END;
