ALTER TABLE products ADD COLUMN option_1_name TEXT;
ALTER TABLE products ADD COLUMN option_2_name TEXT;
ALTER TABLE products ADD COLUMN option_3_name TEXT;
