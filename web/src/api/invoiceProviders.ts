// Commands of this area: argument and answer types, named as the native records.

/** One e-invoice provider account; `credentials_encrypted` only says "keychain" or null. */
export interface InvoiceProviderAccount {
  id: number;
  provider_code: string;
  name: string;
  credentials_encrypted: string | null;
  settings: string | null;
  is_active: number;
  created_at: string;
  updated_at: string;
}

/** `request` of `save_invoice_provider_account`; `credentials` null keeps the stored ones. */
export interface SaveInvoiceProviderAccountRequest {
  id: number | null;
  provider_code: string;
  name: string;
  credentials: string | null;
  settings: string | null;
  is_active: boolean;
}

export type InvoiceProviderCommands = {
  list_invoice_provider_accounts: { args: Record<string, never>; answer: InvoiceProviderAccount[] };
  save_invoice_provider_account: {
    args: { request: SaveInvoiceProviderAccountRequest };
    answer: InvoiceProviderAccount[];
  };
};
