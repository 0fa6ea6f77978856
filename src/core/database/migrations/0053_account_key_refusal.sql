-- A marketplace's refusal of an account's key (a 401): when, and on which road. Kept
-- until a call of the account is taken again.
ALTER TABLE marketplace_accounts ADD COLUMN key_refused_at TEXT;
ALTER TABLE marketplace_accounts ADD COLUMN key_refused_road TEXT;
