-- The https address of an issued invoice's document as the seller gave it (the e-invoice
-- portal's link, typed or pasted on the invoice row): what the link send carries.
ALTER TABLE invoices ADD COLUMN seller_document_url TEXT;
