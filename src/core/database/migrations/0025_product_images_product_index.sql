-- The exports find the images of each row by product; without this every row scans the
-- whole image table.
CREATE INDEX idx_product_images_product ON product_images(product_id, variant_id);
