-- The outcome of a product's last send per variant on a marketplace: the barcode it went
-- out with, the batch that answers for it, and whether the marketplace accepted it
-- (`success`), refused it (`failed`, with its reasons) or has not answered yet. A
-- partly accepted product is sent again with its refused variants only.
CREATE TABLE product_marketplace_sync_variants (
    product_id INTEGER NOT NULL REFERENCES products(id) ON DELETE CASCADE,
    marketplace_id INTEGER NOT NULL REFERENCES marketplaces(id) ON DELETE CASCADE,
    variant_id INTEGER NOT NULL REFERENCES product_variants(id) ON DELETE CASCADE,
    barcode TEXT NOT NULL,
    batch_id TEXT,
    status TEXT NOT NULL,
    message TEXT,
    updated_at TEXT NOT NULL,
    PRIMARY KEY (product_id, marketplace_id, variant_id)
) WITHOUT ROWID;
