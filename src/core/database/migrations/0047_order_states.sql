-- What a marketplace's status word says of an order, kept beside the word itself:
-- 'open', 'awaiting_payment', 'seller_decision' or 'closed' (cancelled, returned, failed
-- or undeliverable). The import writes it from its one list of word stems; the stored
-- rows get it here from the same stems, on the Turkish-folded word with blanks and
-- punctuation set aside. A line keeps its own status word, so that a cancelled line
-- stays on its order and goes on no invoice.
ALTER TABLE marketplace_orders ADD COLUMN order_state TEXT NOT NULL DEFAULT 'open';
ALTER TABLE marketplace_order_items ADD COLUMN line_status TEXT;

UPDATE marketplace_orders
SET order_state = (
    SELECT CASE
        WHEN k = '' THEN 'open'
        WHEN instr(k, 'talep') OR instr(k, 'taleb') OR instr(k, 'request') OR instr(k, 'kismi') OR instr(k, 'partial')
             OR instr(k, 'onhold') OR instr(k, 'askida') OR instr(k, 'beklemede') THEN 'seller_decision'
        WHEN instr(k, 'iade') OR instr(k, 'return') OR instr(k, 'refund') OR instr(k, 'geriode')
             OR instr(k, 'chargeback') OR instr(k, 'revers') OR instr(k, 'iptal') OR instr(k, 'cancel')
             OR instr(k, 'void') OR instr(k, 'fail') OR instr(k, 'denied') OR instr(k, 'expire')
             OR instr(k, 'trash') OR instr(k, 'undeliver') OR instr(k, 'unsupplied')
             OR instr(k, 'teslimedilemedi') OR instr(k, 'tedarikedilemedi') OR instr(k, 'teslimatbasarisiz')
             THEN 'closed'
        WHEN k = 'awaiting' OR instr(k, 'awaitingpayment') OR instr(k, 'pendingpayment')
             OR instr(k, 'paymentpending') OR instr(k, 'odemebekle') OR instr(k, 'odemeonay') OR instr(k, 'unpaid')
             THEN 'awaiting_payment'
        ELSE 'open' END
    FROM (SELECT replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(
                 velmora_fold(marketplace_orders.status), ' ', ''), '_', ''), '-', ''), '.', ''), ',', ''), ':', ''),
                 ';', ''), '/', ''), '(', ''), ')', ''), char(9), ''), '!', '') AS k)
);

-- Orders that wait for no invoice leave the waiting counts: closed ones are never
-- invoiced, unpaid ones wait for their payment first.
UPDATE marketplace_orders SET invoice_status = 'not_invoiceable'
WHERE order_state = 'closed' AND invoice_status IN ('pending', 'draft_created')
  AND NOT EXISTS (SELECT 1 FROM invoices i WHERE i.order_id = marketplace_orders.id AND i.status <> 'draft');
UPDATE marketplace_orders SET invoice_status = 'awaiting_payment'
WHERE order_state = 'awaiting_payment' AND invoice_status = 'pending';

-- The demo order an account in local order mode made was stored like a seller's order.
UPDATE marketplace_orders SET invoice_status = 'demo'
WHERE invoice_status IN ('pending', 'awaiting_payment') AND buyer_name = 'Demo Alici'
  AND marketplace_order_id GLOB '*-LOCAL-1001'
  AND NOT EXISTS (SELECT 1 FROM invoices i WHERE i.order_id = marketplace_orders.id);

CREATE INDEX idx_marketplace_orders_order_state ON marketplace_orders(order_state);
