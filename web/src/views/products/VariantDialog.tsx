// The variant dialog: adds a variant to a product or edits one.

import { Fragment, type FormEvent } from 'react';
import type { ProductListRow, ProductVariantRow } from '../../api/products';
import { Dialog } from '../../components/Dialog';
import { ImageUrlField, SalesFields, StatusSelect } from './fields/FieldGroups';
import { TextField } from './fields/TextFields';
import type { VariantForm } from './productForms';
import { SaveFooter } from './SaveFooter';
import { useVariantDialog } from './useVariantDialog';

interface Props {
  product: ProductListRow;
  /** The variant being edited; none for a new one. */
  variant: ProductVariantRow | null;
  onClose: () => void;
  onSaved: (productId: number) => Promise<void>;
}

const OPTION_SLOTS = [1, 2, 3] as const;
const OPTION_PLACEHOLDERS = ['Renk', 'Beden', 'Materyal'];

/**
 * What the variant's codes are elsewhere: the feed's own SKU and barcode beside those set
 * by hand (imports keep the hand-set ones; a button takes the feed's over into the form),
 * and the barcode a marketplace listing knows the variant by, when it is another.
 */
function CodeNotes({ variant, onTake }: { variant: ProductVariantRow; onTake: (patch: Partial<VariantForm>) => void }) {
  const { feed_sku: feedSku, feed_barcode: feedBarcode, listing_barcodes: listing } = variant;
  if (!feedSku && !feedBarcode && !listing) return null;
  return (
    <div className="variant-code-notes full-field" role="note" aria-label="Kod farkları">
      {feedSku && (
        <p>
          <span className="text-wrap">Feed'deki SKU: {feedSku}. Elle girilen SKU importlarda korunur.</span>
          <button type="button" className="small-action neutral" onClick={() => onTake({ sku: feedSku })}>
            Feed SKU'sunu al
          </button>
        </p>
      )}
      {feedBarcode && (
        <p>
          <span className="text-wrap">Feed'deki barkod: {feedBarcode}. Elle girilen barkod importlarda korunur.</span>
          <button type="button" className="small-action neutral" onClick={() => onTake({ barcode: feedBarcode })}>
            Feed barkodunu al
          </button>
        </p>
      )}
      {listing && (
        <p>
          <span className="text-wrap">Pazaryeri ilanı bu varyantı başka barkodla tanıyor ({listing}); fiyat ve stok bu barkodla gönderilir.</span>
        </p>
      )}
    </div>
  );
}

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
      dirty={dialog.isDirty}
      busy={busy}
      error={message?.tone === 'danger' ? message.text : null}
      className="product-modal"
      footer={
        <SaveFooter
          formId={formId}
          message={message}
          note="XML import ile aynı varyant alanlarına kaydedilir."
          busy={busy}
          saveLabel={isNew ? 'Varyantı Kaydet' : 'Değişiklikleri Kaydet'}
          onCancel={onClose}
        />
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
        {variant && <CodeNotes variant={variant} onTake={patch} />}
        {OPTION_SLOTS.map((slot) => {
          const nameKey = `option_${slot}_name` as const;
          const valueKey = `option_${slot}_value` as const;
          const name = form[nameKey].trim();
          return (
            <Fragment key={slot}>
              <TextField
                label={`Seçenek ${slot} adı`}
                placeholder={OPTION_PLACEHOLDERS[slot - 1]}
                value={form[nameKey]}
                onChange={(v) => patch({ [nameKey]: v })}
              />
              <TextField
                label={name || `Seçenek ${slot} değeri`}
                placeholder={`${name || `Seçenek ${slot}`} değeri`}
                value={form[valueKey]}
                onChange={(v) => patch({ [valueKey]: v })}
              />
            </Fragment>
          );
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
