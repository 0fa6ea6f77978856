-- Every order time in the one form the schema stores: RFC 3339 in UTC, "+00:00", a
-- fraction only when it is not zero (3, 6 or 9 digits). Trendyol orders kept the digits
-- of epoch milliseconds, others the marketplace's own text, so lists sorted them as
-- text. What the import now writes, the stored rows get: epoch milliseconds (up to 13
-- digits), and date texts of the years 1900 to 2199 (a date alone is its midnight, a
-- time without offset is UTC). Any other text stays as it is. SQLite's date() keeps 30
-- February as written; with '+0 days' it normalises it, so only real dates compare equal.
UPDATE marketplace_orders
SET ordered_at = strftime('%Y-%m-%dT%H:%M:%S', CAST(trim(ordered_at, ' ' || char(9, 10, 13)) AS INTEGER) / 1000,
                          'unixepoch')
    || CASE WHEN CAST(trim(ordered_at, ' ' || char(9, 10, 13)) AS INTEGER) % 1000 <> 0
            THEN printf('.%03d', CAST(trim(ordered_at, ' ' || char(9, 10, 13)) AS INTEGER) % 1000) ELSE '' END
    || '+00:00'
WHERE trim(ordered_at, ' ' || char(9, 10, 13)) GLOB '[0-9]*'
  AND trim(ordered_at, ' ' || char(9, 10, 13)) NOT GLOB '*[^0-9]*'
  AND length(trim(ordered_at, ' ' || char(9, 10, 13))) <= 13
  AND CAST(trim(ordered_at, ' ' || char(9, 10, 13)) AS INTEGER) <= 9223372036854;

UPDATE marketplace_orders
SET ordered_at = trim(ordered_at, ' ' || char(9, 10, 13)) || 'T00:00:00+00:00'
WHERE trim(ordered_at, ' ' || char(9, 10, 13)) GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'
  AND substr(trim(ordered_at, ' ' || char(9, 10, 13)), 1, 4) BETWEEN '1900' AND '2199'
  AND date(trim(ordered_at, ' ' || char(9, 10, 13)), '+0 days') IS trim(ordered_at, ' ' || char(9, 10, 13));

-- A date and time: "T", "t" or a blank between them, seconds, an optional fraction and
-- an optional "Z" or offset.
UPDATE marketplace_orders
SET ordered_at = (
    SELECT strftime('%Y-%m-%dT%H:%M:%S', substr(t, 1, 10) || 'T' || substr(t, 12, 8) || CASE zone
               WHEN '' THEN '' WHEN 'z' THEN 'Z' ELSE zone END)
        || CASE WHEN fraction = '' THEN ''
                WHEN length(fraction) <= 3 THEN '.' || substr(fraction || '00', 1, 3)
                WHEN length(fraction) <= 6 THEN '.' || substr(fraction || '00000', 1, 6)
                ELSE '.' || substr(fraction || '00000000', 1, 9) END
        || '+00:00'
    FROM (
        SELECT t, zone, rtrim(substr(digits, 1, 9), '0') AS fraction
        FROM (
            SELECT t,
                   CASE WHEN substr(t, 20, 1) = '.' THEN ltrim(substr(t, 21), '0123456789') ELSE substr(t, 20) END
                       AS zone,
                   CASE WHEN substr(t, 20, 1) = '.'
                        THEN substr(t, 21, length(substr(t, 21)) - length(ltrim(substr(t, 21), '0123456789')))
                        ELSE '' END AS digits
            FROM (SELECT trim(marketplace_orders.ordered_at, ' ' || char(9, 10, 13)) AS t)
        )
    )
)
WHERE substr(trim(ordered_at, ' ' || char(9, 10, 13)), 1, 19)
          GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9][Tt ][0-9][0-9]:[0-9][0-9]:[0-9][0-9]'
  AND substr(trim(ordered_at, ' ' || char(9, 10, 13)), 1, 4) BETWEEN '1900' AND '2199'
  AND date(substr(trim(ordered_at, ' ' || char(9, 10, 13)), 1, 10), '+0 days')
      IS substr(trim(ordered_at, ' ' || char(9, 10, 13)), 1, 10)
  AND CAST(substr(trim(ordered_at, ' ' || char(9, 10, 13)), 12, 2) AS INTEGER) <= 23
  AND CAST(substr(trim(ordered_at, ' ' || char(9, 10, 13)), 15, 2) AS INTEGER) <= 59
  AND CAST(substr(trim(ordered_at, ' ' || char(9, 10, 13)), 18, 2) AS INTEGER) <= 59
  AND (
      SELECT (substr(t, 20, 1) <> '.' OR length(ltrim(substr(t, 21), '0123456789')) < length(substr(t, 21)))
         AND (CASE WHEN substr(t, 20, 1) = '.' THEN ltrim(substr(t, 21), '0123456789') ELSE substr(t, 20) END
                  IN ('', 'Z', 'z')
              OR CASE WHEN substr(t, 20, 1) = '.' THEN ltrim(substr(t, 21), '0123456789') ELSE substr(t, 20) END
                  GLOB '[+-][0-9][0-9]:[0-9][0-9]')
      FROM (SELECT trim(marketplace_orders.ordered_at, ' ' || char(9, 10, 13)) AS t)
  );
