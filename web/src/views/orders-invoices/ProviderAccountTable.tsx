// The saved invoice provider accounts, one row each with the button that opens it in the
// provider form.

import type { OrdersInvoicesState } from './useOrdersInvoices';
import { providerName, providerSettingsText } from './ordersInvoices';

export function ProviderAccountTable({ state }: { state: OrdersInvoicesState }) {
  const accounts = state.invoiceProviderAccounts;
  return (
    <section className="panel table-panel" aria-labelledby="provider-accounts-title">
      <div className="panel-header">
        <h2 id="provider-accounts-title">Kayıtlı Sağlayıcılar</h2>
        <button type="button" className="ghost-action" onClick={() => void state.refreshInvoiceProviderAccounts()}>
          Yenile
        </button>
      </div>
      <div className="provider-table-head">
        <span>Hesap</span>
        <span>Sağlayıcı</span>
        <span>Kimlik Bilgisi</span>
        <span>Durum</span>
        <span>Aksiyon</span>
      </div>
      {accounts.length === 0 ? (
        <div className="empty-row">Henüz fatura sağlayıcı hesabı yok.</div>
      ) : (
        accounts.map((account) => (
          <div className="provider-table-row" key={account.id}>
            <span className="invoice-cell">
              <strong className="text-clip" title={account.name}>
                {account.name}
              </strong>
              <small className="text-clip" title={providerSettingsText(account.settings)}>
                {providerSettingsText(account.settings)}
              </small>
            </span>
            <span className="text-clip" title={providerName(account.provider_code)}>
              {providerName(account.provider_code)}
            </span>
            <span>{account.credentials_encrypted ? 'Anahtarlıkta' : '-'}</span>
            <span>{account.is_active === 1 ? 'Aktif' : 'Pasif'}</span>
            <span>
              <button type="button" className="small-action" onClick={() => state.handleEditInvoiceProviderAccount(account)}>
                Düzenle
              </button>
            </span>
          </div>
        ))
      )}
    </section>
  );
}
