-- The listed-products import finds a local variant by its barcode or SKU as a seller reads
-- them: blanks, letter case and leading zeros aside (08690010002402 is 8690010002402).
CREATE INDEX idx_product_variants_barcode_key ON product_variants(ltrim(lower(trim(barcode)), '0'));
CREATE INDEX idx_product_variants_sku_key ON product_variants(ltrim(lower(trim(sku)), '0'));
