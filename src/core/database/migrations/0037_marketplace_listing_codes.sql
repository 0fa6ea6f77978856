-- The barcode and stock code a marketplace knows a variant's listing by: those its first
-- send created the listing with, or those of the listing it was matched to. Price and
-- stock sends name the variant by them, whatever its own barcode is now.
CREATE TABLE marketplace_listing_codes (
    marketplace_id INTEGER NOT NULL REFERENCES marketplaces(id) ON DELETE CASCADE,
    variant_id INTEGER NOT NULL REFERENCES product_variants(id) ON DELETE CASCADE,
    product_id INTEGER NOT NULL REFERENCES products(id) ON DELETE CASCADE,
    barcode TEXT NOT NULL,
    sku TEXT,
    origin TEXT NOT NULL,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    PRIMARY KEY (variant_id, marketplace_id)
) WITHOUT ROWID;

CREATE INDEX idx_marketplace_listing_codes_product ON marketplace_listing_codes(product_id, marketplace_id);

-- What is known already: the listings matched to a variant by hand, then the variants of
-- products a marketplace lists, whose codes as they stand are the best knowledge of what
-- their listings hold.
INSERT OR IGNORE INTO marketplace_listing_codes (marketplace_id, variant_id, product_id, barcode, sku, origin,
created_at, updated_at)
SELECT l.marketplace_id, l.variant_id, v.product_id, trim(l.barcode), NULLIF(trim(COALESCE(l.sku, '')), ''),
'matched', l.updated_at, l.updated_at
FROM marketplace_variant_links l JOIN product_variants v ON v.id = l.variant_id AND v.product_id = l.product_id
WHERE l.status = 'active' AND trim(COALESCE(l.barcode, '')) <> ''
ORDER BY l.updated_at DESC, l.id DESC;

INSERT OR IGNORE INTO marketplace_listing_codes (marketplace_id, variant_id, product_id, barcode, sku, origin,
created_at, updated_at)
SELECT s.marketplace_id, v.id, v.product_id, trim(v.barcode), NULLIF(trim(COALESCE(v.sku, '')), ''),
'published', s.updated_at, s.updated_at
FROM product_marketplace_syncs s JOIN product_variants v ON v.product_id = s.product_id
WHERE trim(COALESCE(v.barcode, '')) <> ''
AND (s.last_publish_status IN ('success', 'pending', 'unknown', 'matched', 'manual_matched', 'imported')
OR s.last_price_stock_status = 'success');
