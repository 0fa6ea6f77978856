// The variant dialog's state and commands: a new variant starts from the first variant's
// sales data; the save creates or updates it, an upload fills the image address.

import { useEffect, useState } from 'react';
import { call } from '../../api/commands';
import type { ProductListRow, ProductVariantRow } from '../../api/products';
import { errorText } from '../../bridge';
import { useSingleFlight } from '../../components/useSingleFlight';
import { uploadIntoDialog } from './fields/ImageUploadButton';
import type { DialogMessage } from './productPool';
import { copySalesData, newVariantForm, variantFormFromRow, type VariantForm } from './productForms';
import { variantDialogRequest } from './productRequests';

export function useVariantDialog(
  product: ProductListRow,
  variant: ProductVariantRow | null,
  onSaved: (productId: number) => Promise<void>,
  onClose: () => void,
) {
  const isNew = variant === null;
  const [form, setForm] = useState<VariantForm>(() => (variant ? variantFormFromRow(variant) : newVariantForm(product)));
  const [message, setMessage] = useState<DialogMessage | null>(null);
  const saving = useSingleFlight();
  const uploading = useSingleFlight();

  useEffect(() => {
    if (!isNew) return;
    let live = true;
    call('list_product_variants', { productId: product.id })
      .then((variants) => {
        const first = variants[0];
        if (live && first) setForm((f) => copySalesData(f, first));
      })
      .catch((error) => live && setMessage({ text: errorText(error), tone: 'danger' }));
    return () => {
      live = false;
    };
  }, [product.id, isNew]);

  // Any edit of the seller's (an upload too) is a change a cancel asks about.
  const [isDirty, setDirty] = useState(false);
  const patch = (p: Partial<VariantForm>) => {
    setDirty(true);
    setForm((f) => ({ ...f, ...p }));
  };

  const save = () =>
    saving.run(async () => {
      setMessage(null);
      try {
        const request = variantDialogRequest(product, form);
        if (variant === null) await call('create_product_variant', { request });
        else await call('update_product_variant', { request: { ...request, id: variant.id } });
        await onSaved(product.id);
        onClose();
      } catch (error) {
        setMessage({ text: errorText(error), tone: 'danger' });
      }
    });

  const upload = (file: File) =>
    uploading.run(() => uploadIntoDialog(file, (url) => patch({ image_url: url }), setMessage));

  return { isNew, form, patch, message, save, upload, isDirty, isSaving: saving.running, isUploading: uploading.running };
}
