-- The content of a product as it went to a marketplace: the fingerprint of its title,
-- description and images at its last send (`sent_content_hash`), and that of the last send
-- the marketplace accepted in whole or in part (`accepted_content_hash`). A product whose
-- content now has another fingerprint than the accepted one differs from what the
-- marketplace holds. Whatever writes the publish status, an accepted send takes its
-- fingerprint along.
ALTER TABLE product_marketplace_syncs ADD COLUMN sent_content_hash TEXT;
ALTER TABLE product_marketplace_syncs ADD COLUMN accepted_content_hash TEXT;

CREATE TRIGGER product_marketplace_syncs_accept_content
AFTER UPDATE OF last_publish_status ON product_marketplace_syncs
WHEN NEW.last_publish_status IN ('success', 'partial') AND NEW.sent_content_hash IS NOT NULL
     AND NEW.accepted_content_hash IS NOT NEW.sent_content_hash
BEGIN
    UPDATE product_marketplace_syncs SET accepted_content_hash = NEW.sent_content_hash WHERE id = NEW.id;
END;
