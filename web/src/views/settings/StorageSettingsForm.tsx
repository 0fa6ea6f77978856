// The image-storage form of the settings view. A blank access key keeps the stored one.

import type { FormEvent } from 'react';
import type { BunnySettingsState } from '../../frame/useBunnySettings';

export function StorageSettingsForm({ storage }: { storage: BunnySettingsState }) {
  const submit = (event: FormEvent) => {
    event.preventDefault();
    void storage.handleSaveBunnySettings();
  };
  const saving = storage.isSavingBunnySettings;
  return (
    <form className="panel settings-storage-panel" aria-labelledby="storage-settings-title" onSubmit={submit}>
      <div className="panel-header">
        <div className="panel-header-text">
          <h2 id="storage-settings-title">Bunny Görsel Depolama</h2>
          <p>Bilgisayardan yüklenen ürün görselleri bu storage zone&apos;a aktarılır.</p>
        </div>
      </div>
      <div className="storage-settings-grid">
        <label>
          Storage zone
          <input
            required
            placeholder="velmora"
            value={storage.bunnyStorageZone}
            onChange={(e) => storage.setBunnyStorageZone(e.target.value)}
          />
        </label>
        <label>
          Storage region
          <input
            placeholder="Frankfurt için boş bırakın"
            value={storage.bunnyStorageRegion}
            onChange={(e) => storage.setBunnyStorageRegion(e.target.value)}
          />
        </label>
        <label className="wide-field">
          Pull zone / CDN URL
          <input
            required
            placeholder="https://magaza.b-cdn.net"
            value={storage.bunnyPullZoneUrl}
            onChange={(e) => storage.setBunnyPullZoneUrl(e.target.value)}
          />
        </label>
        <label className="wide-field">
          Access key
          <input
            type="password"
            autoComplete="off"
            placeholder={storage.bunnyHasAccessKey ? 'Boş bırakırsanız mevcut keychain kaydı korunur.' : 'Bunny Access Key'}
            value={storage.bunnyAccessKey}
            onChange={(e) => storage.setBunnyAccessKey(e.target.value)}
          />
        </label>
      </div>
      <div className="form-footer">
        <span className="form-message" data-testid="storage-key-state">
          {storage.bunnyHasAccessKey ? 'Access key keychain içinde kayıtlı.' : 'Access key henüz kayıtlı değil.'}
        </span>
        <button type="submit" className="primary-action" disabled={saving}>
          {saving ? 'Kaydediliyor' : 'Kaydet'}
        </button>
      </div>
    </form>
  );
}
