-- What a re-import reported about an order after its invoice was issued: the order keeps
-- the figures it was invoiced on, and this text names what the marketplace now says
-- differently. NULL while the marketplace's order matches the invoiced one.
ALTER TABLE marketplace_orders ADD COLUMN invoice_change_message TEXT;
