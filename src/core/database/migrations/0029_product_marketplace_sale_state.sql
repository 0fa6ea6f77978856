-- When the user closed a listing's sale (stock 0, prices held); NULL while it is open.
-- Automatic price/stock sends leave a closed listing as it is until the user opens it.
ALTER TABLE product_marketplace_syncs ADD COLUMN sale_closed_at TEXT;
