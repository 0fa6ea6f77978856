-- The fields of a variant the seller set by hand (the variant form). An import keeps a
-- hand-set SKU or barcode and keeps the feed's own value beside it (`feed_value`), so that
-- the seller sees it and can take it over; any other hand-set field an import overwrites
-- is named in the import's report, and its row goes.
CREATE TABLE product_variant_hand_edits (
    variant_id INTEGER NOT NULL REFERENCES product_variants(id) ON DELETE CASCADE,
    field TEXT NOT NULL,
    feed_value TEXT,
    edited_at TEXT NOT NULL,
    PRIMARY KEY (variant_id, field)
) WITHOUT ROWID;
