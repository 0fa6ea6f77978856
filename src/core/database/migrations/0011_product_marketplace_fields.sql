ALTER TABLE products ADD COLUMN warranty_period_months INTEGER;
ALTER TABLE products ADD COLUMN shipping_time_days INTEGER;
ALTER TABLE products ADD COLUMN cargo_company TEXT;
ALTER TABLE products ADD COLUMN cargo_payment_type TEXT;
ALTER TABLE products ADD COLUMN product_condition TEXT;
ALTER TABLE products ADD COLUMN origin_country TEXT;
ALTER TABLE products ADD COLUMN gtin TEXT;
