// The product dialog's state and commands: the master fields, the primary image and the
// first variant's sales data, loaded side by side and saved in one go (product, image,
// then the variant). A save writes only what the seller changed since the dialog loaded,
// so an untouched variant field is never recorded as set by hand.

import { useEffect, useState } from 'react';
import { call } from '../../api/commands';
import type { ProductListRow, ProductVariantRow } from '../../api/products';
import { errorText } from '../../bridge';
import { useSingleFlight } from '../../components/useSingleFlight';
import { uploadIntoDialog } from './fields/ImageUploadButton';
import { optionalText } from './numberEntry';
import type { DialogMessage } from './productPool';
import {
  productDialogVariantForm,
  productFormFromRow,
  sameForm,
  variantFormFromRow,
  type ProductForm,
  type VariantForm,
} from './productForms';
import { editedVariantRequest, productDialogVariantRequest, updateProductRequest } from './productRequests';

export function useProductDialog(row: ProductListRow, onSaved: (productId: number) => Promise<void>, onClose: () => void) {
  const [form, setForm] = useState<ProductForm>(() => productFormFromRow(row));
  const [imageUrl, setImageUrl] = useState('');
  const [variant, setVariant] = useState<VariantForm>(() => productDialogVariantForm(row));
  // What the dialog loaded, to tell the seller's changes from it.
  const [loadedForm] = useState<ProductForm>(() => productFormFromRow(row));
  const [loadedImage, setLoadedImage] = useState('');
  // Every image of the product as stored, the primary one first.
  const [images, setImages] = useState<string[]>([]);
  const [stored, setStored] = useState<{ row: ProductVariantRow; form: VariantForm } | null>(null);
  const [loading, setLoading] = useState(true);
  const [message, setMessage] = useState<DialogMessage | null>(null);
  const saving = useSingleFlight();
  const uploading = useSingleFlight();

  // The primary image and the first variant load side by side.
  useEffect(() => {
    let live = true;
    const fail = (error: unknown) => live && setMessage({ text: errorText(error), tone: 'danger' });
    const image = call('get_primary_product_image', { productId: row.id })
      .then((url) => {
        if (!live) return;
        setImageUrl(url ?? '');
        setLoadedImage(url ?? '');
      })
      .catch(fail);
    call('list_product_images', { productId: row.id })
      .then((list) => live && setImages(list))
      .catch(fail);
    const variants = call('list_product_variants', { productId: row.id })
      .then((list) => {
        const first = list[0];
        if (!live || !first) return;
        const form = variantFormFromRow(first);
        setStored({ row: first, form });
        setVariant(form);
      })
      .catch(fail);
    // Until both answer, a save could create a second first variant.
    void Promise.all([image, variants]).then(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, [row.id]);

  const patch = (p: Partial<ProductForm>) => setForm((f) => ({ ...f, ...p }));
  const patchVariant = (p: Partial<VariantForm>) => setVariant((v) => ({ ...v, ...p }));

  const save = () =>
    saving.run(async () => {
      if (loading) return;
      setMessage(null);
      try {
        if (!sameForm(form, loadedForm)) await call('update_product', { request: updateProductRequest(row.id, form) });
        if (optionalText(imageUrl) !== optionalText(loadedImage)) {
          await call('save_primary_product_image', {
            request: { product_id: row.id, image_url: optionalText(imageUrl) },
          });
        }
        if (stored === null) {
          await call('create_product_variant', { request: productDialogVariantRequest(row.id, form, variant) });
        } else {
          const request = editedVariantRequest(row.id, stored.row, stored.form, variant);
          if (request) await call('update_product_variant', { request: { ...request, id: stored.row.id } });
        }
        await onSaved(row.id);
        onClose();
      } catch (error) {
        setMessage({ text: errorText(error), tone: 'danger' });
      }
    });

  const upload = (file: File) => uploading.run(() => uploadIntoDialog(file, setImageUrl, setMessage));

  // What a save would change: a cancel asks before it throws that away. The product's own
  // fields count from the first render (typed while the variant still loads); the variant's
  // once it has loaded.
  const isDirty =
    !sameForm(form, loadedForm) ||
    optionalText(imageUrl) !== optionalText(loadedImage) ||
    (!loading &&
      (stored === null
        ? !sameForm(variant, productDialogVariantForm(row))
        : editedVariantRequest(row.id, stored.row, stored.form, variant) !== null));

  return {
    form,
    patch,
    variant,
    patchVariant,
    /** The stored first variant, whose option names stand in the product's empty option fields. */
    firstVariant: stored?.row ?? null,
    imageUrl,
    setImageUrl,
    images,
    message,
    save,
    upload,
    isDirty,
    isSaving: saving.running,
    isLoading: loading,
    isUploading: uploading.running,
  };
}
