// The product dialog: a product's master fields, its primary image and the sales data
// of its first variant, saved in one go (product, image, then the variant).

import { useEffect, useState, type FormEvent } from 'react';
import { errorText, invoke } from '../../bridge';
import { Dialog } from '../../components/Dialog';
import { useSingleFlight } from '../../components/useSingleFlight';
import { optionalText } from './numberEntry';
import { ImageUploadButton, uploadProductImage } from './ImageUploadButton';
import { NumberField, SalesFields, StatusSelect } from './ProductFields';
import {
  CARGO_PAYMENT_TYPES,
  PRODUCT_CONDITIONS,
  productDialogVariantForm,
  productDialogVariantRequest,
  productFormFromRow,
  updateProductRequest,
  variantFormFromRow,
  type ProductForm,
  type VariantForm,
} from './productForms';
import type { ProductListRow, ProductVariantRow } from './productTypes';

export interface DialogMessage {
  text: string;
  tone: 'success' | 'danger';
}

interface Props {
  row: ProductListRow;
  onClose: () => void;
  /** Reloads the pool and selects the product after a save. */
  onSaved: (productId: number) => Promise<void>;
}

export function ProductDialog({ row, onClose, onSaved }: Props) {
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
    invoke<string | null>('get_primary_product_image', { productId: row.id })
      .then((url) => live && setImageUrl(url ?? ''))
      .catch(fail);
    invoke<ProductVariantRow[]>('list_product_variants', { productId: row.id })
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
        await invoke('update_product', { request: updateProductRequest(row.id, form) });
        await invoke('save_primary_product_image', {
          request: { product_id: row.id, image_url: optionalText(imageUrl) },
        });
        const request = productDialogVariantRequest(row.id, form, variant);
        if (variantId === null) await invoke('create_product_variant', { request });
        else await invoke('update_product_variant', { request: { ...request, id: variantId } });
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

  const submit = (event: FormEvent) => {
    event.preventDefault();
    void save();
  };
  const busy = saving.running;
  const formId = `product-dialog-${row.id}`;

  return (
    <Dialog
      title="Ürün Düzenle"
      subtitle={row.name}
      onCancel={onClose}
      busy={busy}
      error={message?.tone === 'danger' ? message.text : null}
      className="product-modal"
      footer={
        <>
          <span className="form-message text-wrap" role="status">
            {message?.tone === 'success' ? message.text : 'Ürün ana bilgileri güncellenir.'}
          </span>
          <div className="modal-actions">
            <button type="button" className="ghost-action tall" disabled={busy} onClick={onClose}>
              Vazgeç
            </button>
            <button type="submit" form={formId} className="primary-action" disabled={busy}>
              {busy ? 'Kaydediliyor' : 'Ürünü Kaydet'}
            </button>
          </div>
        </>
      }
    >
      <form id={formId} className="form-panel product-form-grid" onSubmit={submit}>
        <label>
          Ürün adı
          <input required value={form.name} onChange={(e) => patch({ name: e.target.value })} data-autofocus />
        </label>
        <label>
          Marka
          <input value={form.brand} onChange={(e) => patch({ brand: e.target.value })} />
        </label>
        <label>
          Kategori
          <input value={form.category_path} onChange={(e) => patch({ category_path: e.target.value })} />
        </label>
        <label className="full-field">
          Açıklama
          <textarea rows={4} value={form.description} onChange={(e) => patch({ description: e.target.value })} />
        </label>
        <label>
          Tedarikçi ürün kodu
          <input value={form.external_product_code} onChange={(e) => patch({ external_product_code: e.target.value })} />
        </label>
        <label>
          Grup kodu
          <input value={form.group_code} onChange={(e) => patch({ group_code: e.target.value })} />
        </label>
        <StatusSelect value={form.status} onChange={(v) => patch({ status: v })} />
        <label>
          Seçenek 1
          <input placeholder="Renk" value={form.option_1_name} onChange={(e) => patch({ option_1_name: e.target.value })} />
        </label>
        <label>
          Seçenek 2
          <input placeholder="Beden" value={form.option_2_name} onChange={(e) => patch({ option_2_name: e.target.value })} />
        </label>
        <label>
          Seçenek 3
          <input placeholder="Materyal" value={form.option_3_name} onChange={(e) => patch({ option_3_name: e.target.value })} />
        </label>
        <NumberField
          label="Garanti süresi"
          step="1"
          placeholder="Ay"
          value={form.warranty_period_months}
          onChange={(v) => patch({ warranty_period_months: v })}
        />
        <NumberField
          label="Kargo süresi"
          step="1"
          placeholder="Gün"
          value={form.shipping_time_days}
          onChange={(v) => patch({ shipping_time_days: v })}
        />
        <label>
          Kargo firması
          <input value={form.cargo_company} onChange={(e) => patch({ cargo_company: e.target.value })} />
        </label>
        <label>
          Kargo ödeme tipi
          <select value={form.cargo_payment_type} onChange={(e) => patch({ cargo_payment_type: e.target.value })}>
            {CARGO_PAYMENT_TYPES.map((o) => (
              <option key={o.value} value={o.value}>
                {o.label}
              </option>
            ))}
          </select>
        </label>
        <label>
          Pazaryeri ürün durumu
          <select value={form.product_condition} onChange={(e) => patch({ product_condition: e.target.value })}>
            {PRODUCT_CONDITIONS.map((o) => (
              <option key={o.value} value={o.value}>
                {o.label}
              </option>
            ))}
          </select>
        </label>
        <label>
          Menşei ülke
          <input value={form.origin_country} onChange={(e) => patch({ origin_country: e.target.value })} />
        </label>
        <label>
          GTIN / EAN
          <input value={form.gtin} onChange={(e) => patch({ gtin: e.target.value })} />
        </label>

        <h3 className="full-field form-subtitle">Satış ve Stok Bilgileri</h3>
        <label>
          SKU
          <input value={variant.sku} onChange={(e) => patchVariant({ sku: e.target.value })} />
        </label>
        <label>
          Barkod
          <input value={variant.barcode} onChange={(e) => patchVariant({ barcode: e.target.value })} />
        </label>
        <SalesFields form={variant} onChange={patchVariant} />

        <div className="full-field product-image-field">
          <label>
            Ürün görseli
            <input placeholder="https://..." value={imageUrl} onChange={(e) => setImageUrl(e.target.value)} />
          </label>
          <ImageUploadButton uploading={uploading.running} label="Ürün görseli dosyası" onFile={(f) => void upload(f)} />
        </div>
      </form>
    </Dialog>
  );
}
