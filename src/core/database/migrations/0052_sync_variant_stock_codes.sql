-- The stock code each variant went out with, beside its barcode: a marketplace's answer
-- may name a variant by either.
ALTER TABLE product_marketplace_sync_variants ADD COLUMN sku TEXT;
