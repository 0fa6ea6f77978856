CREATE TABLE invoice_provider_accounts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    provider_code TEXT NOT NULL,
    name TEXT NOT NULL,
    credentials_encrypted TEXT,
    settings TEXT,
    is_active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);

CREATE INDEX idx_invoice_provider_accounts_provider ON invoice_provider_accounts(provider_code);
CREATE INDEX idx_invoice_provider_accounts_active ON invoice_provider_accounts(is_active);
