-- The product pool lists the newest products first and stops after one page; without
-- this index every list sorts the whole products table before it can answer.
CREATE INDEX idx_products_updated_at ON products(updated_at, id);
