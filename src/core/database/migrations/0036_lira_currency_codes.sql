-- Prices were stored under the lira's everyday names as feeds and forms wrote them ("TL",
-- "₺", "YTL", "Türk Lirası", in any letter case); readiness, sends and exports know the
-- code only. Codes with blanks around them lose the blanks.
UPDATE product_variants SET currency = 'TRY'
WHERE velmora_fold(trim(currency, ' ' || char(9, 10, 13, 160))) IN ('tl', 'ytl', '₺', 'turk lirasi');
UPDATE product_variants SET currency = trim(currency, ' ' || char(9, 10, 13, 160))
WHERE currency <> trim(currency, ' ' || char(9, 10, 13, 160))
AND trim(currency, ' ' || char(9, 10, 13, 160)) IN ('TRY', 'USD', 'EUR');

-- The change report and the marketplace figures show the same code.
UPDATE product_changes SET old_value = json_set(old_value, '$.currency', 'TRY')
WHERE json_valid(old_value) AND json_type(old_value, '$.currency') = 'text'
AND velmora_fold(trim(json_extract(old_value, '$.currency'), ' ' || char(9, 10, 13, 160)))
IN ('tl', 'ytl', '₺', 'turk lirasi');
UPDATE product_changes SET new_value = json_set(new_value, '$.currency', 'TRY')
WHERE json_valid(new_value) AND json_type(new_value, '$.currency') = 'text'
AND velmora_fold(trim(json_extract(new_value, '$.currency'), ' ' || char(9, 10, 13, 160)))
IN ('tl', 'ytl', '₺', 'turk lirasi');
UPDATE product_marketplace_syncs SET marketplace_currency = 'TRY'
WHERE velmora_fold(trim(marketplace_currency, ' ' || char(9, 10, 13, 160))) IN ('tl', 'ytl', '₺', 'turk lirasi');
