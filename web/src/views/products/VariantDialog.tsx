// The variant dialog: adds a variant to a product or edits one.

import type { FormEvent } from 'react';
import type { ProductListRow, ProductVariantRow } from '../../api/products';
import { Dialog } from '../../components/Dialog';
import { ImageUrlField, OptionValueField, SalesFields, StatusSelect } from './fields/FieldGroups';
import { TextField } from './fields/TextFields';
import { useVariantDialog } from './useVariantDialog';

interface Props {
  product: ProductListRow;
  /** The variant being edited; none for a new one. */
  variant: ProductVariantRow | null;
  onClose: () => void;
  onSaved: (productId: number) => Promise<void>;
}

const OPTION_SLOTS = [1, 2, 3] as const;

export function VariantDialog({ product, variant, onClose, onSaved }: Props) {
  const { isNew, form, patch, message, ...dialog } = useVariantDialog(product, variant, onSaved, onClose);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    void dialog.save();
  };
  const busy = dialog.isSaving;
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
          uploading={dialog.isUploading}
          onChange={(v) => patch({ image_url: v })}
          onFile={(f) => void dialog.upload(f)}
        />
      </form>
    </Dialog>
  );
}
