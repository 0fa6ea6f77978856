// The variant dialog: adds a variant to a product (starting from the first variant's
// sales data) or edits one.

import { useEffect, useState, type FormEvent } from 'react';
import { call } from '../../api/commands';
import type { ProductListRow, ProductVariantRow } from '../../api/products';
import { errorText } from '../../bridge';
import { Dialog } from '../../components/Dialog';
import { useSingleFlight } from '../../components/useSingleFlight';
import { ImageUrlField, OptionValueField, SalesFields, StatusSelect } from './fields/FieldGroups';
import { uploadProductImage } from './fields/ImageUploadButton';
import { TextField } from './fields/TextFields';
import type { DialogMessage } from './productPool';
import { copySalesData, newVariantForm, variantDialogRequest, variantFormFromRow, type VariantForm } from './productForms';

interface Props {
  product: ProductListRow;
  /** The variant being edited; none for a new one. */
  variant: ProductVariantRow | null;
  onClose: () => void;
  onSaved: (productId: number) => Promise<void>;
}

const OPTION_SLOTS = [1, 2, 3] as const;

export function VariantDialog({ product, variant, onClose, onSaved }: Props) {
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

  const patch = (p: Partial<VariantForm>) => setForm((f) => ({ ...f, ...p }));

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
    uploading.run(async () => {
      setMessage(null);
      try {
        const url = await uploadProductImage(file);
        patch({ image_url: url });
        setMessage({ text: 'Görsel Bunny üzerine yüklendi.', tone: 'success' });
      } catch (error) {
        setMessage({ text: errorText(error), tone: 'danger' });
      }
    });

  const submit = (event: FormEvent) => {
    event.preventDefault();
    void save();
  };
  const busy = saving.running;
  const formId = `variant-dialog-${product.id}`;

  return (
    <Dialog
      title={isNew ? 'Varyant Ekle' : 'Varyant Düzenle'}
      subtitle={product.name}
      onCancel={onClose}
      busy={busy}
      error={message?.tone === 'danger' ? message.text : null}
      className="product-modal"
      footer={
        <>
          <span className="form-message text-wrap" role="status">
            {message?.tone === 'success' ? message.text : 'XML import ile aynı varyant alanlarına kaydedilir.'}
          </span>
          <div className="modal-actions">
            <button type="button" className="ghost-action tall" disabled={busy} onClick={onClose}>
              Vazgeç
            </button>
            <button type="submit" form={formId} className="primary-action" disabled={busy}>
              {busy ? 'Kaydediliyor' : isNew ? 'Varyantı Kaydet' : 'Değişiklikleri Kaydet'}
            </button>
          </div>
        </>
      }
    >
      <form id={formId} className="form-panel product-form-grid" onSubmit={submit}>
        <TextField
          label="Varyant kodu"
          placeholder="Tedarikçi varyant kodu"
          autoFocus
          value={form.external_variant_code}
          onChange={(v) => patch({ external_variant_code: v })}
        />
        <TextField label="SKU" value={form.sku} onChange={(v) => patch({ sku: v })} />
        <TextField label="Barkod" value={form.barcode} onChange={(v) => patch({ barcode: v })} />
        {OPTION_SLOTS.map((slot) => {
          const name = product[`option_${slot}_name`];
          if (!name) return null;
          const key = `option_${slot}_value` as const;
          return <OptionValueField key={slot} name={name} value={form[key]} onChange={(v) => patch({ [key]: v })} />;
        })}
        <SalesFields form={form} onChange={patch} />
        <StatusSelect value={form.status} onChange={(v) => patch({ status: v })} />
        <ImageUrlField
          label="Varyant görseli"
          fileLabel="Varyant görseli dosyası"
          value={form.image_url}
          uploading={uploading.running}
          onChange={(v) => patch({ image_url: v })}
          onFile={(f) => void upload(f)}
        />
      </form>
    </Dialog>
  );
}
