-- The product fields the seller set by hand (the product form): brand, category, name
-- and description. An import keeps them, whether its feed gives no value or another one,
-- until the seller changes or clears them; `feed_value` is the feed's own value, by
-- which a product whose name was set by hand is still found.
CREATE TABLE product_hand_edits (
    product_id INTEGER NOT NULL REFERENCES products(id) ON DELETE CASCADE,
    field TEXT NOT NULL,
    feed_value TEXT,
    edited_at TEXT NOT NULL,
    PRIMARY KEY (product_id, field)
) WITHOUT ROWID;
CREATE INDEX idx_product_hand_edits_feed_name ON product_hand_edits(feed_value) WHERE field = 'name';
