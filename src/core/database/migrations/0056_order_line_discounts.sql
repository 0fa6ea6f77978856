-- A line's discount beside its net amount: `line_total` is what the customer paid for
-- the line, `discount_amount` what was taken off its gross (the seller's and the
-- marketplace's discounts together). Lines stored before keep 0 and their order's figures.
ALTER TABLE marketplace_order_items ADD COLUMN discount_amount REAL NOT NULL DEFAULT 0;
