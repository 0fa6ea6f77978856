// The local master data held by its store: brands, categories, options and values, the
// new-entry fields and the one message line shared by the three pages.

import { useCallback, useRef, useState } from 'react';
import { call } from '../../api/commands';
import type { LocalBrandRow, LocalCategoryRow, LocalOptionRow, LocalOptionValueRow } from '../../api/catalog';
import { errorText } from '../../bridge';
import { useSingleFlight } from '../../components/useSingleFlight';
import { idOrNull, optionValueTarget } from './localCatalog';

// The XML wizard still names the two rows by these names.
export type { LocalBrandRow as LocalBrand, LocalCategoryRow as LocalCategory } from '../../api/catalog';

export interface CatalogMessage {
  text: string;
  tone: 'success' | 'danger';
}

type SetMessage = (message: CatalogMessage | null) => void;

/** The four lists of the local master data and their one load. */
function useLocalCatalogRows() {
  const [localBrands, setLocalBrands] = useState<LocalBrandRow[]>([]);
  const [localCategories, setLocalCategories] = useState<LocalCategoryRow[]>([]);
  const [localOptions, setLocalOptions] = useState<LocalOptionRow[]>([]);
  const [localOptionValues, setLocalOptionValues] = useState<LocalOptionValueRow[]>([]);

  // The load not answered yet. A view's entry joins it (the pool opened while the start's
  // load is under way) instead of asking again; a reload after a change asks afresh.
  const pendingLoad = useRef<Promise<void> | null>(null);
  const refreshLocalCatalogs = useCallback((options: { joinPending?: boolean } = {}) => {
    if (options.joinPending === true && pendingLoad.current) return pendingLoad.current;
    const load = (async () => {
      try {
        const [categories, brands, localOptionRows, values] = await Promise.all([
          call('list_local_categories', {}),
          call('list_local_brands', {}),
          call('list_local_options', {}),
          call('list_local_option_values', { optionId: null }),
        ]);
        setLocalCategories(categories);
        setLocalBrands(brands);
        setLocalOptions(localOptionRows);
        setLocalOptionValues(values);
      } catch {
        setLocalCategories([]);
        setLocalBrands([]);
        setLocalOptions([]);
        setLocalOptionValues([]);
      }
    })().finally(() => {
      if (pendingLoad.current === load) pendingLoad.current = null;
    });
    pendingLoad.current = load;
    return load;
  }, []);

  return {
    localBrands,
    setLocalBrands,
    localCategories,
    setLocalCategories,
    localOptions,
    setLocalOptions,
    localOptionValues,
    setLocalOptionValues,
    refreshLocalCatalogs,
  };
}

/** The new-entry fields and the saves, renames and deletes of the three pages. */
function useLocalCatalogWrites(rows: ReturnType<typeof useLocalCatalogRows>, setLocalCatalogMessage: SetMessage) {
  const { setLocalBrands, setLocalCategories, localOptions, setLocalOptions, setLocalOptionValues } = rows;
  const [localBrandName, setLocalBrandName] = useState('');
  const [localCategoryName, setLocalCategoryName] = useState('');
  const [localCategoryParentId, setLocalCategoryParentId] = useState('');
  const [localOptionName, setLocalOptionName] = useState('');
  const [localOptionValueName, setLocalOptionValueName] = useState('');
  const [localOptionValueOptionId, setLocalOptionValueOptionId] = useState('');
  const saving = useSingleFlight();

  // Runs one save, rename or delete: clears the message, shows the outcome.
  const write = (action: () => Promise<string>) =>
    saving.run(async () => {
      setLocalCatalogMessage(null);
      try {
        setLocalCatalogMessage({ text: await action(), tone: 'success' });
        return true;
      } catch (error) {
        setLocalCatalogMessage({ text: errorText(error), tone: 'danger' });
        return false;
      }
    });

  const handleSaveLocalBrand = () =>
    write(async () => {
      setLocalBrands(await call('save_local_brand', { request: { name: localBrandName } }));
      setLocalBrandName('');
      return 'Marka kaydedildi.';
    });
  const handleUpdateLocalBrand = (id: number, name: string) =>
    write(async () => {
      setLocalBrands(await call('update_local_brand', { request: { id, name } }));
      return 'Marka güncellendi.';
    });
  const handleDeleteLocalBrand = (id: number) =>
    write(async () => {
      setLocalBrands(await call('delete_local_brand', { request: { id } }));
      return 'Marka silindi.';
    });
  const handleSaveLocalCategory = () =>
    write(async () => {
      const request = { parent_id: idOrNull(localCategoryParentId), name: localCategoryName };
      setLocalCategories(await call('save_local_category', { request }));
      setLocalCategoryName('');
      setLocalCategoryParentId('');
      return 'Kategori kaydedildi.';
    });
  const handleUpdateLocalCategory = (id: number, parentId: string, name: string) =>
    write(async () => {
      const request = { id, parent_id: idOrNull(parentId), name };
      setLocalCategories(await call('update_local_category', { request }));
      return 'Kategori güncellendi.';
    });
  const handleDeleteLocalCategory = (id: number) =>
    write(async () => {
      setLocalCategories(await call('delete_local_category', { request: { id } }));
      return 'Kategori silindi.';
    });
  const handleSaveLocalOption = () =>
    write(async () => {
      setLocalOptions(await call('save_local_option', { request: { name: localOptionName } }));
      setLocalOptionName('');
      return 'Seçenek kaydedildi.';
    });
  const handleSaveLocalOptionValue = async () => {
    const optionId = optionValueTarget(localOptionValueOptionId, localOptions);
    if (optionId === undefined) {
      setLocalCatalogMessage({ text: 'Önce seçenek ekleyin.', tone: 'danger' });
      return;
    }
    await write(async () => {
      await call('save_local_option_value', { request: { option_id: optionId, value: localOptionValueName } });
      const [options, values] = await Promise.all([
        call('list_local_options', {}),
        call('list_local_option_values', { optionId: null }),
      ]);
      setLocalOptions(options);
      setLocalOptionValues(values);
      setLocalOptionValueName('');
      return 'Seçenek değeri kaydedildi.';
    });
  };

  return {
    localBrandName,
    setLocalBrandName,
    localCategoryName,
    setLocalCategoryName,
    localCategoryParentId,
    setLocalCategoryParentId,
    localOptionName,
    setLocalOptionName,
    localOptionValueName,
    setLocalOptionValueName,
    localOptionValueOptionId,
    setLocalOptionValueOptionId,
    isSavingLocalCatalog: saving.running,
    handleSaveLocalBrand,
    handleUpdateLocalBrand,
    handleDeleteLocalBrand,
    handleSaveLocalCategory,
    handleUpdateLocalCategory,
    handleDeleteLocalCategory,
    handleSaveLocalOption,
    handleSaveLocalOptionValue,
  };
}

// The Trendyol syncs: the marketplace's catalogue into the local brands or categories.
function useTrendyolSyncs(
  refreshLocalCatalogs: () => Promise<void>,
  afterTrendyolSync: () => Promise<void>,
  setLocalCatalogMessage: SetMessage,
) {
  const brandSync = useSingleFlight();
  const categorySync = useSingleFlight();

  const syncFromTrendyol = (flight: typeof brandSync, action: () => Promise<string>) =>
    flight.run(async () => {
      setLocalCatalogMessage(null);
      try {
        const text = await action();
        await Promise.all([refreshLocalCatalogs(), afterTrendyolSync()]);
        setLocalCatalogMessage({ text, tone: 'success' });
      } catch (error) {
        setLocalCatalogMessage({ text: errorText(error), tone: 'danger' });
      }
    });
  const handleSyncTrendyolBrandsToLocal = () =>
    syncFromTrendyol(brandSync, async () => {
      const result = await call('sync_trendyol_brands_to_local', {});
      return `${result.marketplace_name} üzerinden ${result.brand_count} marka güncellendi.`;
    });
  const handleSyncTrendyolCategoriesToLocal = () =>
    syncFromTrendyol(categorySync, async () => {
      const result = await call('sync_trendyol_categories_to_local', {});
      return `${result.marketplace_name} üzerinden ${result.category_count} kategori güncellendi.`;
    });

  return {
    isSyncingTrendyolBrands: brandSync.running,
    isSyncingTrendyolCategories: categorySync.running,
    handleSyncTrendyolBrandsToLocal,
    handleSyncTrendyolCategoriesToLocal,
  };
}

/** `afterTrendyolSync` reloads what else the Trendyol syncs change (the mapping sources). */
export function useLocalCatalog(afterTrendyolSync: () => Promise<void>) {
  const [localCatalogMessage, setLocalCatalogMessage] = useState<CatalogMessage | null>(null);
  const rows = useLocalCatalogRows();
  const { localBrands, localCategories, localOptions, localOptionValues, refreshLocalCatalogs } = rows;
  return {
    localBrands,
    localCategories,
    localOptions,
    localOptionValues,
    localCatalogMessage,
    refreshLocalCatalogs,
    ...useLocalCatalogWrites(rows, setLocalCatalogMessage),
    ...useTrendyolSyncs(refreshLocalCatalogs, afterTrendyolSync, setLocalCatalogMessage),
  };
}

export type LocalCatalogState = ReturnType<typeof useLocalCatalog>;
