-- Work a database owes to a rule that changed in C++: each row names one re-derivation
-- the program runs when it next opens the database, and removes once done. Order states
-- are read again here by the one reader of status words, which now keeps "İade İptal
-- Edildi", "Return Cancelled", "İade Reddedildi" and their like open.
CREATE TABLE IF NOT EXISTS pending_rederivations (
    name TEXT PRIMARY KEY
);
INSERT OR IGNORE INTO pending_rederivations (name)
SELECT 'order_states' WHERE EXISTS (SELECT 1 FROM marketplace_orders);
