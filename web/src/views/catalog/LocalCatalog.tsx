// The local master data pages: brands, the category tree and the option dictionary.
// Deleting a brand or a category (which unlinks products) asks first.

import { useState } from 'react';
import { ConfirmDialog } from '../../components/ConfirmDialog';
import { BrandsPage } from './BrandsPage';
import { CategoriesPage } from './CategoriesPage';
import { CATALOG_HEADINGS, deleteConfirmation, type LocalCatalogPage, type PendingDelete } from './localCatalog';
import { OptionsPage } from './OptionsPage';
import type { LocalCatalogState } from './useLocalCatalog';
import './localCatalog.css';
import { NoticeOverlay } from '../../components/NoticeOverlay';

export type { LocalCatalogPage } from './localCatalog';

interface Props {
  page: LocalCatalogPage;
  catalog: LocalCatalogState;
}

export function LocalCatalog({ page, catalog }: Props) {
  const [title, subtitle] = CATALOG_HEADINGS[page];
  const [pendingDelete, setPendingDelete] = useState<PendingDelete | null>(null);
  const message = catalog.localCatalogMessage;
  const confirmation = pendingDelete ? deleteConfirmation(pendingDelete) : null;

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
      <NoticeOverlay message={message} testId="local-catalog-message" />
      {page === 'brands' && <BrandsPage catalog={catalog} onDelete={setPendingDelete} />}
      {page === 'categories' && <CategoriesPage catalog={catalog} onDelete={setPendingDelete} />}
      {page === 'options' && <OptionsPage catalog={catalog} />}
      {confirmation && (
        <ConfirmDialog
          title={confirmation.title}
          message={<p className="text-wrap">{confirmation.message}</p>}
          confirmText="Sil"
          busyText="Siliniyor"
          tone="danger"
          busy={catalog.isSavingLocalCatalog}
          onConfirm={() => void confirmDelete()}
          onCancel={() => setPendingDelete(null)}
        />
      )}
    </>
  );
}
