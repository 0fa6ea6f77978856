-- The figures a price/stock send awaiting its batch went out with: they become the
-- marketplace's figures only once the batch says the marketplace took every variant.
ALTER TABLE product_marketplace_syncs ADD COLUMN pending_price_stock_snapshot TEXT;
