// The product dialog's state and commands: the master fields, the primary image and the
// first variant's sales data, loaded side by side and saved in one go (product, image,
// then the variant).

import { useEffect, useState } from 'react';
import { call } from '../../api/commands';
import type { ProductListRow } from '../../api/products';
import { errorText } from '../../bridge';
import { useSingleFlight } from '../../components/useSingleFlight';
import { uploadProductImage } from './fields/ImageUploadButton';
import { optionalText } from './numberEntry';
import type { DialogMessage } from './productPool';
import {
  productDialogVariantForm,
  productDialogVariantRequest,
  productFormFromRow,
  updateProductRequest,
  variantFormFromRow,
  type ProductForm,
  type VariantForm,
} from './productForms';

export function useProductDialog(row: ProductListRow, onSaved: (productId: number) => Promise<void>, onClose: () => void) {
  const [form, setForm] = useState<ProductForm>(() => productFormFromRow(row));
  const [imageUrl, setImageUrl] = useState('');
  const [variant, setVariant] = useState<VariantForm>(() => productDialogVariantForm(row));
  const [variantId, setVariantId] = useState<number | null>(null);
  const [message, setMessage] = useState<DialogMessage | null>(null);
  const saving = useSingleFlight();
  const uploading = useSingleFlight();

  // The primary image and the first variant load side by side.
  useEffect(() => {
    let live = true;
    const fail = (error: unknown) => live && setMessage({ text: errorText(error), tone: 'danger' });
    call('get_primary_product_image', { productId: row.id })
      .then((url) => live && setImageUrl(url ?? ''))
      .catch(fail);
    call('list_product_variants', { productId: row.id })
      .then((variants) => {
        const first = variants[0];
        if (!live || !first) return;
        setVariantId(first.id);
        setVariant(variantFormFromRow(first));
      })
      .catch(fail);
    return () => {
      live = false;
    };
  }, [row.id]);

  const patch = (p: Partial<ProductForm>) => setForm((f) => ({ ...f, ...p }));
  const patchVariant = (p: Partial<VariantForm>) => setVariant((v) => ({ ...v, ...p }));

  const save = () =>
    saving.run(async () => {
      setMessage(null);
      try {
        await call('update_product', { request: updateProductRequest(row.id, form) });
        await call('save_primary_product_image', {
          request: { product_id: row.id, image_url: optionalText(imageUrl) },
        });
        const request = productDialogVariantRequest(row.id, form, variant);
        if (variantId === null) await call('create_product_variant', { request });
        else await call('update_product_variant', { request: { ...request, id: variantId } });
        await onSaved(row.id);
        onClose();
      } catch (error) {
        setMessage({ text: errorText(error), tone: 'danger' });
      }
    });

  const upload = (file: File) =>
    uploading.run(async () => {
      setMessage(null);
      try {
        setImageUrl(await uploadProductImage(file));
        setMessage({ text: 'Görsel Bunny üzerine yüklendi.', tone: 'success' });
      } catch (error) {
        setMessage({ text: errorText(error), tone: 'danger' });
      }
    });

  return {
    form,
    patch,
    variant,
    patchVariant,
    imageUrl,
    setImageUrl,
    message,
    save,
    upload,
    isSaving: saving.running,
    isUploading: uploading.running,
  };
}
