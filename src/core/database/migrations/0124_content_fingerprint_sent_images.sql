-- The content fingerprint counts the image addresses a send carries: each address once
-- (trimmed), at its first place, the first 8; it counted every image row before. A stored
-- fingerprint the former rule gives for the product as it stands is re-taken by the new one,
-- so content a send would not change is not marked as differing.
WITH content AS (
    SELECT p.id,
           COALESCE(p.name, '') || char(31) || COALESCE(TRIM(p.description), '') || char(31) ||
           COALESCE((SELECT group_concat(url, char(30)) FROM (
               SELECT TRIM(i.image_url) AS url FROM product_images i
               WHERE i.product_id = p.id AND TRIM(i.image_url) <> '' ORDER BY i.sort_order, i.id)), '')
               AS former,
           COALESCE(p.name, '') || char(31) || COALESCE(TRIM(p.description), '') || char(31) ||
           COALESCE((SELECT group_concat(url, char(30)) FROM (
               SELECT url FROM (SELECT TRIM(i.image_url) AS url,
                                       ROW_NUMBER() OVER (ORDER BY i.sort_order, i.id) AS place
                                FROM product_images i WHERE i.product_id = p.id AND TRIM(i.image_url) <> '')
               GROUP BY url ORDER BY MIN(place) LIMIT 8)), '') AS sent
    FROM products p WHERE p.id IN (SELECT product_id FROM product_marketplace_syncs
                                   WHERE accepted_content_hash IS NOT NULL OR sent_content_hash IS NOT NULL)
),
changed AS (
    SELECT id, velmora_sha256(former) AS former_hash, velmora_sha256(sent) AS sent_hash FROM content
    WHERE former <> sent
)
UPDATE product_marketplace_syncs SET
    accepted_content_hash = CASE WHEN accepted_content_hash = changed.former_hash THEN changed.sent_hash
                                 ELSE accepted_content_hash END,
    sent_content_hash = CASE WHEN sent_content_hash = changed.former_hash THEN changed.sent_hash
                             ELSE sent_content_hash END
FROM changed WHERE changed.id = product_marketplace_syncs.product_id;
