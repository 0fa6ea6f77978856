-- A variant whose feed said only "in stock", with no quantity its source gives for that:
-- its stock is unknown (stock_quantity holds no figure to show or send) until a feed gives
-- a quantity or says it is sold out, or the seller sets one.
ALTER TABLE product_variants ADD COLUMN stock_unknown INTEGER NOT NULL DEFAULT 0;
