-- The product list's totals add up the stock of the variants of every selected product:
-- the product's variant index carries the stock, so the sum reads the index alone.
DROP INDEX idx_variants_product;
CREATE INDEX idx_variants_product ON product_variants(product_id, stock_quantity);
