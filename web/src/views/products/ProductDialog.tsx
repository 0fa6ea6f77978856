// The product dialog: a product's master fields, its primary image with the list of all
// its images, and the sales data of its first variant.

import type { FormEvent } from 'react';
import type { ProductListRow } from '../../api/products';
import { Dialog } from '../../components/Dialog';
import { ImageUrlField, MarketplaceDetailsFields, SalesFields, StatusSelect } from './fields/FieldGroups';
import { TextAreaField, TextField } from './fields/TextFields';
import { SaveFooter } from './SaveFooter';
import { optionNameHint } from './productForms';
import { useProductDialog } from './useProductDialog';

interface Props {
  row: ProductListRow;
  onClose: () => void;
  /** Reloads the pool and selects the product after a save. */
  onSaved: (productId: number) => Promise<void>;
}

/** The option fields with the example each shows when its variants carry no name either. */
const OPTION_FIELDS: [1 | 2 | 3, string][] = [
  [1, 'Renk'],
  [2, 'Beden'],
  [3, 'Materyal'],
];

/** Every stored image of the product in its order: a feed may give more than the one edited above. */
function StoredImages({ urls }: { urls: readonly string[] }) {
  if (urls.length < 2) return null;
  return (
    <div className="full-field product-images-block">
      <strong>Ürünün tüm görselleri ({urls.length})</strong>
      <ol className="stored-image-list">
        {urls.map((url, index) => (
          <li key={url} className="stored-image">
            <img src={url} alt={`Görsel ${index + 1}`} loading="lazy" />
            <span className="text-clip" title={url}>
              {url}
            </span>
          </li>
        ))}
      </ol>
    </div>
  );
}

export function ProductDialog({ row, onClose, onSaved }: Props) {
  const { form, patch, variant, patchVariant, message, ...dialog } = useProductDialog(row, onSaved, onClose);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    void dialog.save();
  };
  const busy = dialog.isSaving;
  const formId = `product-dialog-${row.id}`;

  return (
    <Dialog
      title="Ürün Düzenle"
      subtitle={row.name}
      onCancel={onClose}
      dirty={dialog.isDirty}
      busy={busy}
      error={message?.tone === 'danger' ? message.text : null}
      className="product-modal"
      footer={
        <SaveFooter
          formId={formId}
          message={message}
          note="Ürün ana bilgileri güncellenir."
          busy={busy}
          saveLabel="Ürünü Kaydet"
          saveDisabled={dialog.isLoading}
          onCancel={onClose}
        />
      }
    >
      <form id={formId} className="form-panel product-form-grid" onSubmit={submit}>
        <TextField label="Ürün adı" required autoFocus value={form.name} onChange={(v) => patch({ name: v })} />
        <TextField label="Marka" value={form.brand} onChange={(v) => patch({ brand: v })} />
        <TextField label="Kategori" value={form.category_path} onChange={(v) => patch({ category_path: v })} />
        <TextAreaField label="Açıklama" rows={4} value={form.description} onChange={(v) => patch({ description: v })} />
        <TextField
          label="Tedarikçi ürün kodu"
          value={form.external_product_code}
          onChange={(v) => patch({ external_product_code: v })}
        />
        <TextField label="Grup kodu" value={form.group_code} onChange={(v) => patch({ group_code: v })} />
        <StatusSelect value={form.status} onChange={(v) => patch({ status: v })} />
        {OPTION_FIELDS.map(([slot, fallback]) => {
          const key = `option_${slot}_name` as const;
          return (
            <TextField
              key={slot}
              label={`Seçenek ${slot}`}
              placeholder={optionNameHint(slot, fallback, dialog.firstVariant)}
              value={form[key]}
              onChange={(v) => patch({ [key]: v })}
            />
          );
        })}
        <MarketplaceDetailsFields form={form} onChange={patch} conditionLabel="Pazaryeri ürün durumu" hints={false} />

        <h3 className="full-field form-subtitle">Satış ve Stok Bilgileri</h3>
        <TextField label="SKU" value={variant.sku} onChange={(v) => patchVariant({ sku: v })} />
        <TextField label="Barkod" value={variant.barcode} onChange={(v) => patchVariant({ barcode: v })} />
        <SalesFields form={variant} onChange={patchVariant} />

        <ImageUrlField
          label="Ürün görseli"
          fileLabel="Ürün görseli dosyası"
          value={dialog.imageUrl}
          uploading={dialog.isUploading}
          onChange={dialog.setImageUrl}
          onFile={(f) => void dialog.upload(f)}
        />
        <StoredImages urls={dialog.images} />
      </form>
    </Dialog>
  );
}
