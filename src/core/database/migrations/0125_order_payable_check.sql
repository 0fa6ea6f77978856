-- What an order says its customer pays, kept beside the lines it is invoiced on, and the
-- seller's word on which of the two stands where they disagree ('lines': the lines are
-- invoiced as they are; 'stated': the lines carry the difference as an order discount).
-- Order states are read again: Trendyol's replaced packages
-- ("UnPacked") now close, so no draft is made of them.
ALTER TABLE marketplace_orders ADD COLUMN stated_payable REAL;
ALTER TABLE marketplace_orders ADD COLUMN payable_confirmed TEXT;
INSERT OR IGNORE INTO pending_rederivations (name)
SELECT 'order_states' WHERE EXISTS (SELECT 1 FROM marketplace_orders);
