// The manual product form's state and commands: the form, the open suggestion menu, the
// chosen option names, image uploads, adding a brand or category on the spot and the save.

import { useState } from 'react';
import type { LocalBrandRow, LocalCategoryRow } from '../../api/catalog';
import { call } from '../../api/commands';
import { errorText } from '../../bridge';
import { useSingleFlight } from '../../components/useSingleFlight';
import { IMAGE_UPLOADED_TEXT, uploadProductImage } from './fields/ImageUploadButton';
import {
  categoryLevels,
  initialManualForm,
  manualProductRequest,
  quickAddCategory,
  withImageRemoved,
  withOptionNames,
  type ManualProductForm,
  type SuggestKind,
} from './manualProduct';
import type { DialogMessage } from './productPool';

export interface ManualProductLinks {
  localCategories: LocalCategoryRow[];
  refreshProducts: () => Promise<void>;
  refreshLocalCatalogs: () => Promise<void>;
  /** Selects the saved product and goes back to the pool. */
  showSavedProduct: (productId: number) => void;
}

export function useManualProduct(links: ManualProductLinks) {
  const [form, setForm] = useState<ManualProductForm>(initialManualForm);
  const [message, setMessage] = useState<DialogMessage | null>(null);
  const [menu, setMenu] = useState<SuggestKind | null>(null);
  const [chosen, setChosen] = useState<string[]>([]);
  const [uploadingRow, setUploadingRow] = useState<number | null>(null);
  const saving = useSingleFlight();
  const quickAdd = useSingleFlight();
  const uploading = useSingleFlight();

  const patch = (p: Partial<ManualProductForm>) => setForm((f) => ({ ...f, ...p }));
  const fail = (error: unknown) => setMessage({ text: errorText(error), tone: 'danger' });

  const pickOptions = (next: string[]) => {
    setChosen(next);
    setForm((f) => withOptionNames(f, next));
  };

  const addBrand = () =>
    quickAdd.run(async () => {
      const name = form.brand.trim();
      if (name === '') {
        setMessage({ text: 'Marka adı girilmeli.', tone: 'danger' });
        return;
      }
      setMessage(null);
      try {
        const list: LocalBrandRow[] = await call('save_local_brand', { request: { name } });
        setMenu(null);
        patch({ brand: name });
        await links.refreshLocalCatalogs();
        if (list.length > 0) setMessage({ text: 'Marka eklendi.', tone: 'success' });
      } catch (error) {
        fail(error);
      }
    });

  const addCategory = () =>
    quickAdd.run(async () => {
      const levels = categoryLevels(form.category_path);
      if (levels.length === 0) {
        setMessage({ text: 'Kategori adı girilmeli.', tone: 'danger' });
        return;
      }
      setMessage(null);
      try {
        const path = await quickAddCategory(levels, links.localCategories, (parentId, name) =>
          call('save_local_category', { request: { parent_id: parentId, name } }),
        );
        setMenu(null);
        patch({ category_path: path });
        await links.refreshLocalCatalogs();
        setMessage({ text: 'Kategori eklendi.', tone: 'success' });
      } catch (error) {
        fail(error);
      }
    });

  const setImageUrl = (index: number, url: string) =>
    setForm((f) => ({ ...f, image_urls: f.image_urls.map((u, i) => (i === index ? url : u)) }));
  const addImageRow = () => setForm((f) => ({ ...f, image_urls: [...f.image_urls, ''] }));
  const removeImageRow = (index: number) => setForm((f) => withImageRemoved(f, index));

  const upload = (index: number, file: File) =>
    uploading.run(async () => {
      setMessage(null);
      setUploadingRow(index);
      try {
        setImageUrl(index, await uploadProductImage(file));
        setMessage({ text: IMAGE_UPLOADED_TEXT, tone: 'success' });
      } catch (error) {
        fail(error);
      } finally {
        setUploadingRow(null);
      }
    });

  const save = () =>
    saving.run(async () => {
      setMessage(null);
      try {
        const id = await call('create_manual_product', { request: manualProductRequest(form) });
        await links.refreshProducts();
        await links.refreshLocalCatalogs();
        links.showSavedProduct(id);
      } catch (error) {
        fail(error);
      }
    });

  return {
    form,
    patch,
    message,
    menu,
    openMenu: (kind: SuggestKind) => setMenu(kind),
    closeMenu: (kind: SuggestKind) => setMenu((m) => (m === kind ? null : m)),
    chosen,
    pickOptions,
    addBrand,
    addCategory,
    isAdding: quickAdd.running,
    setImageUrl,
    addImageRow,
    removeImageRow,
    upload,
    uploadingRow,
    isUploading: uploading.running,
    save,
    isSaving: saving.running,
  };
}

export type ManualProductState = ReturnType<typeof useManualProduct>;
