-- The VAT rate text a feed gave that is no rate (unreadable, negative, above 100): the
-- variant then holds no rate, and readiness names this text until a feed or the seller
-- gives a rate.
ALTER TABLE product_variants ADD COLUMN tax_rate_unread TEXT;
