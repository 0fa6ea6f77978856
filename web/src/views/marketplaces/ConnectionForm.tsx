// The connection form: the account name, the seller number and the API key and secret,
// saved and verified in one step. Stored keys are never shown: the key fields start empty
// and a blank field keeps what is stored.

import type { FormEvent, ReactNode } from 'react';
import type { MarketplaceAccountRow } from '../../api/marketplaceAccounts';
import { credentialsField, credentialsRequired } from './accountForm';
import { settingsObject, withSettingsKey } from './accountSettings';
import type { MarketplaceAccountsState } from './useMarketplaceAccounts';

interface Props {
  accounts: MarketplaceAccountsState;
  trendyolAccount: MarketplaceAccountRow | null;
  verified: boolean;
  sellerNumber: string;
  setSellerNumber: (text: string) => void;
  /** The account message, shown in the form that caused it. */
  message: ReactNode;
  onSubmit: (typedName: string) => void;
}

export function ConnectionForm(props: Props) {
  const { accounts, trendyolAccount, verified, sellerNumber, setSellerNumber, message, onSubmit } = props;
  const { form, updateForm } = accounts;
  const editing = form.editingId !== null;
  const required = credentialsRequired(form.editingId, trendyolAccount);
  const testing = accounts.testingMarketplaceAccountId !== null;

  const setCredential = (key: 'api_key' | 'api_secret', value: string) => {
    const credentials = settingsObject(form.credentials);
    credentials[key] = value;
    updateForm({ credentials: JSON.stringify(credentials, null, 2) });
  };
  const setSeller = (text: string) => {
    setSellerNumber(text);
    if (text.trim() !== '') updateForm({ settings: withSettingsKey(form.settings, 'supplier_id', text) });
  };
  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    const field = event.currentTarget.elements.namedItem('marketplace_account_name');
    onSubmit(field instanceof HTMLInputElement ? field.value : '');
  };

  return (
    <form className="panel marketplace-api-setup-panel" aria-label="Bağlantı Bilgileri" onSubmit={submit}>
      <div className="panel-header">
        <div>
          <h2>Bağlantı Bilgileri</h2>
          <p className="text-wrap">
            Trendyol API bilgilerini girin ve doğrulayın. Doğrulama tamamlanmadan diğer ayarlar açılmaz.
          </p>
        </div>
      </div>
      {trendyolAccount?.credentials_encrypted === 'local-db' && (
        // Where the keys are, in a neutral tone: a failed verification beside it stays the only verdict.
        <div className="info-message text-wrap" role="note">
          <strong>API bilgileri bu bilgisayarın anahtarlığında kayıtlı.</strong>{' '}
          Değiştirmeyecekseniz API anahtarı ve şifre alanlarını boş bırakın; kayıtlı bilgiler korunur.
        </div>
      )}
      <div className="form-grid marketplace-connection-fields">
        <label>
          Hesap adı
          <input
            name="marketplace_account_name"
            value={form.name}
            placeholder="Örn. Ana Trendyol Mağazası"
            required
            onChange={(e) => updateForm({ name: e.target.value })}
          />
        </label>
        <label>
          Trendyol satıcı numarası
          <input
            inputMode="numeric"
            value={sellerNumber}
            placeholder={editing ? 'Kayıtlı satıcı numarasını kullanmak için boş bırakın' : 'Örn. 895613'}
            required={!editing}
            onChange={(e) => setSeller(e.target.value)}
          />
        </label>
        <label>
          Trendyol API anahtarı
          <input
            type="password"
            autoComplete="off"
            value={credentialsField(form.credentials, 'api_key')}
            placeholder={required ? 'API Key' : 'Kayıtlı anahtarı kullanmak için boş bırakın'}
            required={required}
            onChange={(e) => setCredential('api_key', e.target.value)}
          />
        </label>
        <label>
          Trendyol API şifresi
          <input
            type="password"
            autoComplete="off"
            value={credentialsField(form.credentials, 'api_secret')}
            placeholder={required ? 'API Secret' : 'Kayıtlı şifreyi kullanmak için boş bırakın'}
            required={required}
            onChange={(e) => setCredential('api_secret', e.target.value)}
          />
        </label>
      </div>
      {message}
      <div className="form-footer">
        <p className="muted-note text-wrap">
          API bilgileri bu bilgisayarın anahtarlığına kaydedilir; bağlantı adresi ve izin ayarları arka planda uygulanır.
        </p>
        <button type="submit" className="primary-action form-action" disabled={testing}>
          {testing ? 'Doğrulanıyor' : verified ? 'API Bilgilerini Güncelle ve Doğrula' : 'API Bilgilerini Doğrula ve Devam Et'}
        </button>
      </div>
    </form>
  );
}
