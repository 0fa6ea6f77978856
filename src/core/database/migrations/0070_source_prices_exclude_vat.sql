-- A source whose feed's prices exclude VAT: its import stores each sale price with the
-- variant's VAT added.
ALTER TABLE xml_sources ADD COLUMN prices_exclude_vat INTEGER NOT NULL DEFAULT 0;
