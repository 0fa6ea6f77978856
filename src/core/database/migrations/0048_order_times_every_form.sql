-- Every stored order time read as the import now reads it: epoch seconds or milliseconds
-- by magnitude, RFC 3339 and RFC 2822 with any offset, and the local forms of a Turkish
-- shop without a zone as Türkiye time (UTC+03:00), stored in the one RFC 3339 UTC form.
-- A time no form reads is kept as it came in its own column, and the order has no date
-- in the sorted one.
ALTER TABLE marketplace_orders ADD COLUMN ordered_at_text TEXT;

UPDATE marketplace_orders SET ordered_at_text = ordered_at
WHERE ordered_at IS NOT NULL AND velmora_order_time(ordered_at) IS NULL;

UPDATE marketplace_orders SET ordered_at = velmora_order_time(ordered_at) WHERE ordered_at IS NOT NULL;

-- Epoch seconds an earlier migration read as milliseconds landed in 1970 to 1973: their
-- digits, which that instant still holds, are read again by magnitude.
UPDATE marketplace_orders
SET ordered_at = velmora_order_time(CAST(
    CAST(strftime('%s', substr(ordered_at, 1, 19)) AS INTEGER) * 1000
    + CASE WHEN substr(ordered_at, 20, 1) = '.' THEN CAST(substr(ordered_at, 21, 3) AS INTEGER) ELSE 0 END
    AS TEXT))
WHERE ordered_at GLOB '197[0-3]-[0-1][0-9]-[0-3][0-9]T*+00:00';
