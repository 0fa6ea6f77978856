// The form that creates a new working profile.

import type { FormEvent } from 'react';
import { formatCount } from '../../format';
import type { ProfileRecord } from '../../api/profiles';

interface Props {
  name: string;
  scope: 'private' | 'main_catalog';
  mainCatalogProfileId: string;
  privateProfiles: ProfileRecord[];
  isCreating: boolean;
  onNameChange: (name: string) => void;
  onScopeChange: (scope: 'private' | 'main_catalog') => void;
  onMainCatalogChange: (id: string) => void;
  onSubmit: () => void;
}

export function ProfileCreateForm(props: Props) {
  const { name, scope, mainCatalogProfileId, privateProfiles, isCreating } = props;
  const submit = (event: FormEvent) => {
    event.preventDefault();
    props.onSubmit();
  };
  return (
    <form className="profile-create-row form-panel" onSubmit={submit}>
      <div>
        <strong>Yeni çalışma profili oluştur</strong>
        <p className="helper-copy">
          Ürün kaynağını oluştururken seçin. Ana katalog modunda bu profil XML, marka, kategori ve seçenek yönetemez;
          kendi pazaryeri hesaplarını yönetir.
        </p>
      </div>
      <label>
        Yeni profil adı
        <input
          value={name}
          placeholder="Örn. Ana Mağaza, Outlet, Müşteri A"
          onChange={(event) => props.onNameChange(event.target.value)}
        />
      </label>
      <div className="profile-scope-choices" role="group" aria-label="Ürün havuzu modu">
        <button
          type="button"
          className={scope === 'private' ? 'profile-scope-option active' : 'profile-scope-option'}
          aria-pressed={scope === 'private'}
          onClick={() => props.onScopeChange('private')}
        >
          <strong>Kendi ürün havuzu</strong>
          <span>XML ve katalog yönetimi bu profilde yapılır.</span>
        </button>
        <button
          type="button"
          className={scope === 'main_catalog' ? 'profile-scope-option active' : 'profile-scope-option'}
          aria-pressed={scope === 'main_catalog'}
          onClick={() => props.onScopeChange('main_catalog')}
        >
          <strong>Ana katalogdan kullan</strong>
          <span>Ürün ana verisi merkezden gelir; pazaryeri işlemleri bu profilde kalır.</span>
        </button>
      </div>
      {scope === 'main_catalog' && (
        <label>
          Kullanılacak ürün havuzu
          {privateProfiles.length === 0 ? (
            <select disabled value="">
              <option value="">Önce kendi ürün havuzu olan profil oluşturun</option>
            </select>
          ) : (
            <select value={mainCatalogProfileId} onChange={(event) => props.onMainCatalogChange(event.target.value)}>
              {privateProfiles.map((profile) => (
                <option key={profile.id} value={String(profile.id)}>
                  {`${profile.name} · ${formatCount(profile.product_count)} ürün`}
                </option>
              ))}
            </select>
          )}
          <small className="muted-note">Bu kaynak profil oluşturulduktan sonra değiştirilemez.</small>
        </label>
      )}
      <div className="form-footer">
        <button type="submit" className="primary-action" disabled={isCreating}>
          {isCreating ? 'Oluşturuluyor' : 'Profil Oluştur'}
        </button>
      </div>
    </form>
  );
}
