-- What a marketplace's status word says of an order, kept beside the word itself:
-- 'open', 'awaiting_payment', 'seller_decision' or 'closed' (cancelled, returned, failed
-- or undeliverable). The import writes it from the one reader of status words; stored
-- rows get it from that same reader when the database is next opened (migration 85
-- asks for it), so no SQL copy of the rule is kept. A line keeps its own status word, so
-- that a cancelled line stays on its order and goes on no invoice.
ALTER TABLE marketplace_orders ADD COLUMN order_state TEXT NOT NULL DEFAULT 'open';
ALTER TABLE marketplace_order_items ADD COLUMN line_status TEXT;

-- The demo order an account in local order mode made was stored like a seller's order.
UPDATE marketplace_orders SET invoice_status = 'demo'
WHERE invoice_status IN ('pending', 'awaiting_payment') AND buyer_name = 'Demo Alici'
  AND marketplace_order_id GLOB '*-LOCAL-1001'
  AND NOT EXISTS (SELECT 1 FROM invoices i WHERE i.order_id = marketplace_orders.id);

CREATE INDEX idx_marketplace_orders_order_state ON marketplace_orders(order_state);
