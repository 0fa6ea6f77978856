-- The stock a source's "in stock" words ("Var", "Stokta", "in stock") stand for.
ALTER TABLE xml_sources ADD COLUMN in_stock_quantity INTEGER NOT NULL DEFAULT 1;
