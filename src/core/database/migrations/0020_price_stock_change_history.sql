CREATE TABLE product_change_price_stock_history (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    change_id INTEGER NOT NULL REFERENCES product_changes(id) ON DELETE CASCADE,
    product_id INTEGER NOT NULL REFERENCES products(id),
    variant_id INTEGER REFERENCES product_variants(id),
    job_id INTEGER REFERENCES jobs(id),
    marketplace_id INTEGER REFERENCES marketplaces(id),
    event_type TEXT NOT NULL,
    status TEXT NOT NULL,
    message TEXT,
    batch_id TEXT,
    batch_status TEXT,
    created_at TEXT NOT NULL
);

CREATE INDEX idx_product_change_price_stock_history_change ON product_change_price_stock_history(change_id, created_at DESC);
CREATE INDEX idx_product_change_price_stock_history_job ON product_change_price_stock_history(job_id);
