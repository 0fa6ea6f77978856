// The categories page: the new-category form and the category table, where a row can be
// renamed and moved under another category outside its own subtree.

import type { LocalCategoryRow } from '../../api/catalog';
import { ClippedText } from '../../components/ClippedText';
import { EditableTable } from '../../components/EditableTable';
import { CatalogPanel, submitted } from './CatalogPanel';
import { categoryDraft, parentChoices, type CategoryDraft, type PendingDelete } from './localCatalog';
import type { LocalCatalogState } from './useLocalCatalog';

interface Props {
  catalog: LocalCatalogState;
  onDelete: (pending: PendingDelete) => void;
}

function ParentOptions({ categories }: { categories: readonly LocalCategoryRow[] }) {
  return (
    <>
      <option value="">Ana kategori</option>
      {categories.map((c) => (
        <option key={c.id} value={String(c.id)}>
          {c.full_path}
        </option>
      ))}
    </>
  );
}

export function CategoriesPage({ catalog, onDelete }: Props) {
  const busy = catalog.isSavingLocalCatalog;
  const categories = catalog.localCategories;
  return (
    <div className="local-catalog-grid local-catalog-grid-full">
      <CatalogPanel
        title="Kategori Ekle"
        action={
          <button
            type="button"
            className="ghost-action"
            disabled={catalog.isSyncingTrendyolCategories || busy}
            onClick={() => void catalog.handleSyncTrendyolCategoriesToLocal()}
          >
            {catalog.isSyncingTrendyolCategories ? 'Güncelleniyor' : 'Trendyol Kategorilerini Güncelle'}
          </button>
        }
      >
        <form className="form-panel local-catalog-form" onSubmit={submitted(catalog.handleSaveLocalCategory)}>
          <label>
            <span>Üst kategori</span>
            <select value={catalog.localCategoryParentId} onChange={(e) => catalog.setLocalCategoryParentId(e.target.value)}>
              <ParentOptions categories={categories} />
            </select>
          </label>
          <label>
            <span>Kategori adı</span>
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
      </CatalogPanel>
      <CatalogPanel title="Kategoriler">
        <EditableTable<LocalCategoryRow, CategoryDraft>
          className="local-catalog-table"
          rows={categories}
          headings={['Kategori', 'Ürün', 'İşlem']}
          emptyText="Henüz kategori yok."
          busy={busy}
          rowId={(row) => row.id}
          rowTestId={(row) => `category-row-${row.id}`}
          rowCount={(row) => row.product_count}
          renderText={(row) => <ClippedText text={row.full_path} />}
          draftOf={categoryDraft}
          renderEditor={(row, draft, setDraft) => (
            <>
              <select
                aria-label="Üst kategori düzenle"
                value={draft.parentId}
                onChange={(e) => setDraft({ ...draft, parentId: e.target.value })}
              >
                <ParentOptions categories={parentChoices(categories, row)} />
              </select>
              <input
                aria-label="Kategori adı düzenle"
                value={draft.name}
                onChange={(e) => setDraft({ ...draft, name: e.target.value })}
              />
            </>
          )}
          onSave={(row, draft) => catalog.handleUpdateLocalCategory(row.id, draft.parentId, draft.name)}
          onDelete={(row) => onDelete({ kind: 'category', id: row.id, label: row.full_path })}
        />
      </CatalogPanel>
    </div>
  );
}
