CREATE TABLE marketplace_variant_links (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    marketplace_id INTEGER NOT NULL REFERENCES marketplaces(id),
    marketplace_code TEXT NOT NULL,
    marketplace_account_id INTEGER REFERENCES marketplace_accounts(id),
    product_id INTEGER NOT NULL REFERENCES products(id),
    variant_id INTEGER REFERENCES product_variants(id),
    external_product_id TEXT NOT NULL,
    external_variant_id TEXT,
    marketplace_product_name TEXT,
    barcode TEXT,
    sku TEXT,
    match_source TEXT NOT NULL DEFAULT 'manual',
    status TEXT NOT NULL DEFAULT 'active',
    last_synced_at TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    UNIQUE (marketplace_id, external_product_id)
);

CREATE INDEX idx_marketplace_variant_links_marketplace ON marketplace_variant_links(marketplace_id, status);
CREATE INDEX idx_marketplace_variant_links_product ON marketplace_variant_links(product_id, variant_id);
CREATE INDEX idx_marketplace_variant_links_barcode ON marketplace_variant_links(marketplace_id, barcode);
CREATE INDEX idx_marketplace_variant_links_sku ON marketplace_variant_links(marketplace_id, sku);
