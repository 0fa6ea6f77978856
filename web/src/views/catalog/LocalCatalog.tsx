// The local master data pages: brands, the category tree and the option dictionary.
// Deleting a brand or a category (which unlinks products) asks first.

import { useState, type FormEvent } from 'react';
import { ClippedText } from '../../components/ClippedText';
import { ConfirmDialog } from '../../components/ConfirmDialog';
import type { LocalCatalogState, LocalCategory } from './useLocalCatalog';

export type LocalCatalogPage = 'brands' | 'categories' | 'options';

const HEADINGS: Record<LocalCatalogPage, [string, string]> = {
  brands: ['Markalar', 'Ürünlerde kullanılacak yerel marka ana verisini yönetin.'],
  categories: ['Kategoriler', 'Ürünlerde kullanılacak yerel kategori ağacını yönetin.'],
  options: ['Seçenekler', 'Varyant ve XML eşleştirme sözlüğünde kullanılacak seçenekleri yönetin.'],
};

interface Props {
  page: LocalCatalogPage;
  catalog: LocalCatalogState;
}

interface PendingDelete {
  kind: 'brand' | 'category';
  id: number;
  label: string;
}

export function LocalCatalog({ page, catalog }: Props) {
  const [title, subtitle] = HEADINGS[page];
  const [pendingDelete, setPendingDelete] = useState<PendingDelete | null>(null);
  const busy = catalog.isSavingLocalCatalog;

  const confirmDelete = async () => {
    if (!pendingDelete) return;
    if (pendingDelete.kind === 'brand') await catalog.handleDeleteLocalBrand(pendingDelete.id);
    else await catalog.handleDeleteLocalCategory(pendingDelete.id);
    setPendingDelete(null);
  };

  return (
    <>
      <header className="topbar">
        <div>
          <h1>{title}</h1>
          <p className="text-wrap">{subtitle}</p>
        </div>
        <button type="button" className="ghost-action" onClick={() => void catalog.refreshLocalCatalogs()}>
          Yenile
        </button>
      </header>
      {catalog.localCatalogMessage && (
        <div
          className={`inline-message notice-area text-wrap${catalog.localCatalogMessage.tone === 'danger' ? ' danger' : ''}`}
          role={catalog.localCatalogMessage.tone === 'danger' ? 'alert' : 'status'}
          data-testid="local-catalog-message"
        >
          {catalog.localCatalogMessage.text}
        </div>
      )}
      {page === 'brands' && <BrandsPage catalog={catalog} onDelete={setPendingDelete} />}
      {page === 'categories' && <CategoriesPage catalog={catalog} onDelete={setPendingDelete} />}
      {page === 'options' && <OptionsPage catalog={catalog} />}
      {pendingDelete && (
        <ConfirmDialog
          title={pendingDelete.kind === 'brand' ? 'Marka silinsin mi?' : 'Kategori silinsin mi?'}
          message={
            <p className="text-wrap">
              {pendingDelete.kind === 'brand'
                ? `"${pendingDelete.label}" silinecek ve bu markaya bağlı ürünlerin marka bağlantısı kaldırılacak.`
                : `"${pendingDelete.label}" ve tüm alt kategorileri silinecek; bağlı ürünlerin kategori bağlantısı kaldırılacak.`}
            </p>
          }
          confirmText="Sil"
          busyText="Siliniyor"
          tone="danger"
          busy={busy}
          onConfirm={() => void confirmDelete()}
          onCancel={() => setPendingDelete(null)}
        />
      )}
    </>
  );
}

function submit(action: () => unknown) {
  return (event: FormEvent) => {
    event.preventDefault();
    void action();
  };
}

function BrandsPage({ catalog, onDelete }: { catalog: LocalCatalogState; onDelete: (d: PendingDelete) => void }) {
  const [editing, setEditing] = useState<{ id: number; name: string } | null>(null);
  const busy = catalog.isSavingLocalCatalog;
  const saveEdit = async () => {
    if (!editing) return;
    await catalog.handleUpdateLocalBrand(editing.id, editing.name);
    setEditing(null);
  };
  return (
    <div className="local-catalog-grid local-catalog-grid-full">
      <section className="panel" aria-label="Marka Ekle">
        <div className="panel-header">
          <h2>Marka Ekle</h2>
        </div>
        <form onSubmit={submit(catalog.handleSaveLocalBrand)}>
          <label>
            Marka adı
            <input
              value={catalog.localBrandName}
              placeholder="Örn. Nike"
              required
              onChange={(e) => catalog.setLocalBrandName(e.target.value)}
            />
          </label>
          <button type="submit" className="primary-action" disabled={busy}>
            Kaydet
          </button>
        </form>
      </section>
      <section className="panel" aria-label="Markalar">
        <div className="panel-header">
          <h2>Markalar</h2>
        </div>
        {catalog.localBrands.length === 0 ? (
          <p className="empty-state">Henüz marka yok.</p>
        ) : (
          <table className="local-catalog-table">
            <thead>
              <tr>
                <th>Marka</th>
                <th>Ürün</th>
                <th>İşlem</th>
              </tr>
            </thead>
            <tbody>
              {catalog.localBrands.map((brand) => (
                <tr key={brand.id} data-testid={`brand-row-${brand.id}`}>
                  <td>
                    {editing?.id === brand.id ? (
                      <input
                        aria-label="Marka adı düzenle"
                        value={editing.name}
                        onChange={(e) => setEditing({ id: brand.id, name: e.target.value })}
                      />
                    ) : (
                      <ClippedText text={brand.name} />
                    )}
                  </td>
                  <td>{brand.product_count}</td>
                  <td>
                    {editing?.id === brand.id ? (
                      <>
                        <button type="button" className="primary-action" disabled={busy} onClick={() => void saveEdit()}>
                          Kaydet
                        </button>
                        <button type="button" className="ghost-action" disabled={busy} onClick={() => setEditing(null)}>
                          İptal
                        </button>
                      </>
                    ) : (
                      <>
                        <button
                          type="button"
                          className="ghost-action"
                          disabled={busy}
                          onClick={() => setEditing({ id: brand.id, name: brand.name })}
                        >
                          Düzenle
                        </button>
                        <button
                          type="button"
                          className="ghost-action danger"
                          disabled={busy}
                          onClick={() => onDelete({ kind: 'brand', id: brand.id, label: brand.name })}
                        >
                          Sil
                        </button>
                      </>
                    )}
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
      </section>
    </div>
  );
}

/** The categories a row may move under: all but itself and its own subtree. */
export function parentChoices(categories: LocalCategory[], row: LocalCategory): LocalCategory[] {
  const prefix = `${row.full_path} > `;
  return categories.filter((c) => c.id !== row.id && !c.full_path.startsWith(prefix));
}

function CategoriesPage({ catalog, onDelete }: { catalog: LocalCatalogState; onDelete: (d: PendingDelete) => void }) {
  const [editing, setEditing] = useState<{ id: number; name: string; parentId: string } | null>(null);
  const busy = catalog.isSavingLocalCatalog;
  const saveEdit = async () => {
    if (!editing) return;
    await catalog.handleUpdateLocalCategory(editing.id, editing.parentId, editing.name);
    setEditing(null);
  };
  return (
    <div className="local-catalog-grid local-catalog-grid-full">
      <section className="panel" aria-label="Kategori Ekle">
        <div className="panel-header">
          <h2>Kategori Ekle</h2>
        </div>
        <form onSubmit={submit(catalog.handleSaveLocalCategory)}>
          <label>
            Üst kategori
            <select value={catalog.localCategoryParentId} onChange={(e) => catalog.setLocalCategoryParentId(e.target.value)}>
              <option value="">Ana kategori</option>
              {catalog.localCategories.map((c) => (
                <option key={c.id} value={String(c.id)}>
                  {c.full_path}
                </option>
              ))}
            </select>
          </label>
          <label>
            Kategori adı
            <input
              value={catalog.localCategoryName}
              placeholder="Örn. Telefon"
              required
              onChange={(e) => catalog.setLocalCategoryName(e.target.value)}
            />
          </label>
          <button type="submit" className="primary-action" disabled={busy}>
            Kaydet
          </button>
        </form>
      </section>
      <section className="panel" aria-label="Kategoriler">
        <div className="panel-header">
          <h2>Kategoriler</h2>
        </div>
        {catalog.localCategories.length === 0 ? (
          <p className="empty-state">Henüz kategori yok.</p>
        ) : (
          <table className="local-catalog-table">
            <thead>
              <tr>
                <th>Kategori</th>
                <th>Ürün</th>
                <th>İşlem</th>
              </tr>
            </thead>
            <tbody>
              {catalog.localCategories.map((row) => (
                <tr key={row.id} data-testid={`category-row-${row.id}`}>
                  <td>
                    {editing?.id === row.id ? (
                      <>
                        <select
                          aria-label="Üst kategori düzenle"
                          value={editing.parentId}
                          onChange={(e) => setEditing({ ...editing, parentId: e.target.value })}
                        >
                          <option value="">Ana kategori</option>
                          {parentChoices(catalog.localCategories, row).map((c) => (
                            <option key={c.id} value={String(c.id)}>
                              {c.full_path}
                            </option>
                          ))}
                        </select>
                        <input
                          aria-label="Kategori adı düzenle"
                          value={editing.name}
                          onChange={(e) => setEditing({ ...editing, name: e.target.value })}
                        />
                      </>
                    ) : (
                      <ClippedText text={row.full_path} />
                    )}
                  </td>
                  <td>{row.product_count}</td>
                  <td>
                    {editing?.id === row.id ? (
                      <>
                        <button type="button" className="primary-action" disabled={busy} onClick={() => void saveEdit()}>
                          Kaydet
                        </button>
                        <button type="button" className="ghost-action" disabled={busy} onClick={() => setEditing(null)}>
                          İptal
                        </button>
                      </>
                    ) : (
                      <>
                        <button
                          type="button"
                          className="ghost-action"
                          disabled={busy}
                          onClick={() =>
                            setEditing({ id: row.id, name: row.name, parentId: row.parent_id === null ? '' : String(row.parent_id) })
                          }
                        >
                          Düzenle
                        </button>
                        <button
                          type="button"
                          className="ghost-action danger"
                          disabled={busy}
                          onClick={() => onDelete({ kind: 'category', id: row.id, label: row.full_path })}
                        >
                          Sil
                        </button>
                      </>
                    )}
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
      </section>
    </div>
  );
}

function OptionsPage({ catalog }: { catalog: LocalCatalogState }) {
  const busy = catalog.isSavingLocalCatalog;
  const firstOption = catalog.localOptions[0];
  const selected = catalog.localOptionValueOptionId || (firstOption ? String(firstOption.id) : '');
  return (
    <div className="local-catalog-grid">
      <section className="panel" aria-label="Seçenek Sözlüğü">
        <div className="panel-header">
          <h2>Seçenek Sözlüğü</h2>
        </div>
        <form onSubmit={submit(catalog.handleSaveLocalOption)}>
          <label>
            Seçenek adı
            <input
              value={catalog.localOptionName}
              placeholder="Örn. Renk, Beden, Boy"
              required
              onChange={(e) => catalog.setLocalOptionName(e.target.value)}
            />
          </label>
          <button type="submit" className="primary-action" disabled={busy}>
            Seçenek Kaydet
          </button>
        </form>
        <form onSubmit={submit(catalog.handleSaveLocalOptionValue)}>
          <label>
            Seçenek
            <select aria-label="Seçenek" required value={selected} onChange={(e) => catalog.setLocalOptionValueOptionId(e.target.value)}>
              {catalog.localOptions.length === 0 && <option value="">Seçenek yok</option>}
              {catalog.localOptions.map((o) => (
                <option key={o.id} value={String(o.id)}>
                  {o.name}
                </option>
              ))}
            </select>
          </label>
          <label>
            Değer
            <input
              value={catalog.localOptionValueName}
              placeholder="Örn. Siyah, M, 42"
              required
              onChange={(e) => catalog.setLocalOptionValueName(e.target.value)}
            />
          </label>
          <button type="submit" className="primary-action" disabled={busy || catalog.localOptions.length === 0}>
            Değer Kaydet
          </button>
        </form>
      </section>
      <section className="panel" aria-label="Seçenekler ve Değerler">
        <div className="panel-header">
          <h2>Seçenekler ve Değerler</h2>
        </div>
        {catalog.localOptions.length === 0 ? (
          <p className="empty-state">Henüz seçenek yok.</p>
        ) : (
          catalog.localOptions.map((option) => (
            <article key={option.id} className="local-option-card" data-testid={`option-card-${option.id}`}>
              <h3>
                <ClippedText text={option.name} />
              </h3>
              <span>{option.value_count} değer</span>
              <ul>
                {catalog.localOptionValues
                  .filter((v) => v.option_id === option.id)
                  .slice(0, 12)
                  .map((v) => (
                    <li key={v.id}>
                      <ClippedText text={v.value} />
                    </li>
                  ))}
              </ul>
            </article>
          ))
        )}
      </section>
    </div>
  );
}
