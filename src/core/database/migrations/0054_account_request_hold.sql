-- How long a marketplace asked us to leave an account alone (a 429 or 503 with
-- Retry-After): no request of the account goes out before this time.
ALTER TABLE marketplace_accounts ADD COLUMN requests_held_until TEXT;
