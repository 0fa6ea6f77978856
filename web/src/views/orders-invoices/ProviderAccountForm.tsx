// The invoice provider account form: a new account, or the one being edited; blank
// credentials of an edited account keep the stored ones.

import type { OrdersInvoicesState } from './useOrdersInvoices';
import { ActionAnswer } from '../../components/ActionAnswer';
import { providerOptions } from './ordersInvoices';

export function ProviderAccountForm({ state }: { state: OrdersInvoicesState }) {
  const form = state.providerForm;
  const editing = form.editingId !== null;
  return (
    <form className="panel invoice-provider-panel" onSubmit={(event) => void state.handleSaveInvoiceProviderAccount(event)}>
      <div className="panel-header">
        <div>
          <h2>{editing ? 'Fatura Sağlayıcı Düzenle' : 'Fatura Sağlayıcı Ayarı'}</h2>
          <p>Bu bölüm fatura entegrasyonu aktif edildiğinde kullanılacak hesap bilgisini saklar.</p>
        </div>
        {editing && (
          <button type="button" className="ghost-action" onClick={state.resetInvoiceProviderAccountForm}>
            Yeni Hesap
          </button>
        )}
      </div>
      <div className="provider-form-grid">
        <label>
          Sağlayıcı
          <select required value={form.code} onChange={(e) => state.updateProviderForm({ code: e.target.value })}>
            {providerOptions(form.code).map((option) => (
              <option key={option.value} value={option.value}>
                {option.label}
              </option>
            ))}
          </select>
        </label>
        <label>
          Hesap adı
          <input
            required
            value={form.name}
            placeholder="Örn. Ana e-Fatura Hesabı"
            onChange={(e) => state.updateProviderForm({ name: e.target.value })}
          />
        </label>
        <label>
          Kimlik bilgileri
          <textarea
            className="masked-secret"
            rows={4}
            spellCheck={false}
            autoComplete="off"
            value={form.credentials}
            placeholder={editing ? 'Boş bırakırsanız kayıtlı kimlik bilgisi korunur.' : undefined}
            onChange={(e) => state.updateProviderForm({ credentials: e.target.value })}
          />
        </label>
        <label>
          Sağlayıcı ayarları
          <textarea rows={4} spellCheck={false} value={form.settings} onChange={(e) => state.updateProviderForm({ settings: e.target.value })} />
        </label>
      </div>
      <label className="inline-check">
        <input type="checkbox" checked={form.isActive} onChange={(e) => state.updateProviderForm({ isActive: e.target.checked })} />
        Aktif sağlayıcı
      </label>
      <ActionAnswer answer={state.message?.place === 'providers' ? state.message : null} testId="orders-message" />
      <div className="form-footer">
        <button type="submit" className="primary-action">
          Kaydet
        </button>
      </div>
    </form>
  );
}
