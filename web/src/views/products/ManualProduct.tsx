// The manual product form: one product with its first sales data, its images and up to
// three option names. Brand and category fields propose the local entries and can add a
// missing one on the spot.

import { ArrowLeft, ImagePlus, Trash2, X } from 'lucide-react';
import { useState, type FormEvent } from 'react';
import { errorText, invoke } from '../../bridge';
import { useSingleFlight } from '../../components/useSingleFlight';
import type { ViewKey } from '../../frame/navigation';
import type { LocalBrand, LocalCategory } from '../catalog/useLocalCatalog';
import { ImageUploadButton, uploadProductImage } from './ImageUploadButton';
import type { DialogMessage } from './ProductDialog';
import { CurrencySelect, MoneyField, NumberField } from './ProductFields';
import { CARGO_PAYMENT_TYPES, PRODUCT_CONDITIONS } from './productForms';
import {
  OPTION_NAMES,
  categoryLevels,
  chooseOption,
  initialManualForm,
  manualProductRequest,
  matchingSuggestions,
  offersQuickAdd,
  quickAddCategory,
  withOptionNames,
  type ManualProductForm,
  type Suggestion,
} from './manualProduct';

export interface ManualProductProps {
  localBrands: LocalBrand[];
  localCategories: LocalCategory[];
  refreshProducts: () => Promise<void>;
  refreshLocalCatalogs: () => Promise<void>;
  handleSelectProduct: (productId: number) => void;
  setActiveView: (view: ViewKey) => void;
}

type Menu = 'brand' | 'category' | null;

export function ManualProduct(props: ManualProductProps) {
  const [form, setForm] = useState<ManualProductForm>(initialManualForm);
  const [message, setMessage] = useState<DialogMessage | null>(null);
  const [menu, setMenu] = useState<Menu>(null);
  const [chosen, setChosen] = useState<string[]>([]);
  const [uploadingRow, setUploadingRow] = useState<number | null>(null);
  const saving = useSingleFlight();
  const quickAdd = useSingleFlight();
  const uploading = useSingleFlight();

  const patch = (p: Partial<ManualProductForm>) => setForm((f) => ({ ...f, ...p }));
  const fail = (error: unknown) => setMessage({ text: errorText(error), tone: 'danger' });

  const brandEntries: Suggestion[] = props.localBrands.map((b) => ({ id: b.id, label: b.name, productCount: b.product_count }));
  const categoryEntries: Suggestion[] = props.localCategories.map((c) => ({
    id: c.id,
    label: c.full_path,
    productCount: c.product_count,
  }));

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
        const list = await invoke<LocalBrand[]>('save_local_brand', { request: { name } });
        setMenu(null);
        patch({ brand: name });
        await props.refreshLocalCatalogs();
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
        const path = await quickAddCategory(levels, props.localCategories, (parentId, name) =>
          invoke<LocalCategory[]>('save_local_category', { request: { parent_id: parentId, name } }),
        );
        setMenu(null);
        patch({ category_path: path });
        await props.refreshLocalCatalogs();
        setMessage({ text: 'Kategori eklendi.', tone: 'success' });
      } catch (error) {
        fail(error);
      }
    });

  const upload = (index: number, file: File) =>
    uploading.run(async () => {
      setMessage(null);
      setUploadingRow(index);
      try {
        const url = await uploadProductImage(file);
        setForm((f) => ({ ...f, image_urls: f.image_urls.map((u, i) => (i === index ? url : u)) }));
        setMessage({ text: 'Görsel Bunny üzerine yüklendi.', tone: 'success' });
      } catch (error) {
        fail(error);
      } finally {
        setUploadingRow(null);
      }
    });

  const removeImageRow = (index: number) =>
    setForm((f) => {
      const rest = f.image_urls.filter((_, i) => i !== index);
      return { ...f, image_urls: rest.length === 0 ? [''] : rest };
    });

  const submit = (event: FormEvent) => {
    event.preventDefault();
    void saving.run(async () => {
      setMessage(null);
      try {
        const id = await invoke<number>('create_manual_product', { request: manualProductRequest(form) });
        await props.refreshProducts();
        await props.refreshLocalCatalogs();
        props.handleSelectProduct(id);
        props.setActiveView('products');
      } catch (error) {
        fail(error);
      }
    });
  };

  const optionSlots = [
    ['option_1_name', 'option_1_value'],
    ['option_2_name', 'option_2_value'],
    ['option_3_name', 'option_3_value'],
  ] as const;

  return (
    <section className="manual-product-view">
      <header className="topbar">
        <div>
          <h1>Ürün Ekle</h1>
          <p>Ürün havuzuna tekil ürün ve ilk satış bilgisini ekleyin.</p>
        </div>
        <div className="topbar-actions">
          <button type="button" className="ghost-action tall" onClick={() => props.setActiveView('products')}>
            <ArrowLeft size={15} aria-hidden="true" />
            Ürün Havuzuna Dön
          </button>
        </div>
      </header>

      <form className="panel manual-product-form" aria-labelledby="manual-product-title" onSubmit={submit}>
        <div className="panel-header">
          <div className="panel-header-text">
            <h2 id="manual-product-title">Ürün Bilgileri</h2>
            <p>Trendyol gönderimine hazırlanacak minimum ürün, fiyat ve stok bilgilerini girin.</p>
          </div>
        </div>
        <div className="product-form-grid">
          <label className="full-field">
            Ürün adı
            <input required value={form.name} onChange={(e) => patch({ name: e.target.value })} />
          </label>
          <SuggestField
            label="Marka"
            kind="brand"
            value={form.brand}
            entries={brandEntries}
            placeholder={brandEntries.length === 0 ? 'Yeni marka girin' : 'Marka ara veya yeni marka gir'}
            open={menu === 'brand'}
            adding={quickAdd.running}
            onOpen={() => setMenu('brand')}
            onClose={() => setMenu((m) => (m === 'brand' ? null : m))}
            onChange={(v) => patch({ brand: v })}
            onAdd={() => void addBrand()}
          />
          <SuggestField
            label="Kategori"
            kind="category"
            value={form.category_path}
            entries={categoryEntries}
            placeholder={categoryEntries.length === 0 ? 'Ana Kategori > Alt Kategori' : 'Kategori ara veya yeni kategori gir'}
            open={menu === 'category'}
            adding={quickAdd.running}
            onOpen={() => setMenu('category')}
            onClose={() => setMenu((m) => (m === 'category' ? null : m))}
            onChange={(v) => patch({ category_path: v })}
            onAdd={() => void addCategory()}
          />
          <label>
            Tedarikçi ürün kodu
            <input value={form.external_product_code} onChange={(e) => patch({ external_product_code: e.target.value })} />
          </label>
          <label>
            Barkod
            <input placeholder="Trendyol ürün barkodu" value={form.barcode} onChange={(e) => patch({ barcode: e.target.value })} />
          </label>
          <label>
            SKU
            <input placeholder="Stok kodu" value={form.sku} onChange={(e) => patch({ sku: e.target.value })} />
          </label>
          <MoneyField label="Satış fiyatı" required value={form.sale_price} onChange={(v) => patch({ sale_price: v })} />
          <CurrencySelect value={form.currency} onChange={(v) => patch({ currency: v })} />
          <NumberField label="Stok" step="1" required value={form.stock_quantity} onChange={(v) => patch({ stock_quantity: v })} />
          <MoneyField label="Alış fiyatı" value={form.purchase_price} onChange={(v) => patch({ purchase_price: v })} />
          <NumberField label="KDV %" placeholder="20" value={form.tax_rate} onChange={(v) => patch({ tax_rate: v })} />
          <NumberField label="Desi" placeholder="0" value={form.desi} onChange={(v) => patch({ desi: v })} />
          <NumberField label="Ağırlık" step="0.01" placeholder="kg" value={form.weight} onChange={(v) => patch({ weight: v })} />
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
            <input
              placeholder="Örn. Trendyol Express"
              value={form.cargo_company}
              onChange={(e) => patch({ cargo_company: e.target.value })}
            />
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
            Ürün durumu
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
            <input placeholder="TR" value={form.origin_country} onChange={(e) => patch({ origin_country: e.target.value })} />
          </label>
          <label>
            GTIN / EAN
            <input placeholder="Opsiyonel" value={form.gtin} onChange={(e) => patch({ gtin: e.target.value })} />
          </label>

          <div className="full-field option-picker" role="group" aria-label="Seçenekler">
            <div className="option-picker-head">
              <strong>Seçenekler</strong>
              <span>{chosen.length} seçenek</span>
            </div>
            <div className="option-choices">
              {OPTION_NAMES.map((name) => {
                const selected = chosen.includes(name);
                return (
                  <button
                    key={name}
                    type="button"
                    className={selected ? 'option-choice selected' : 'option-choice'}
                    aria-pressed={selected}
                    disabled={!selected && chosen.length >= 3}
                    onClick={() => pickOptions(chooseOption(chosen, name))}
                  >
                    {name}
                  </button>
                );
              })}
            </div>
            {chosen.length > 0 && (
              <div className="option-choices chosen">
                {chosen.map((name) => (
                  <button
                    key={name}
                    type="button"
                    className="chip"
                    aria-label={`${name} seçeneğini kaldır`}
                    onClick={() => pickOptions(chosen.filter((n) => n !== name))}
                  >
                    {name}
                    <X size={12} aria-hidden="true" />
                  </button>
                ))}
              </div>
            )}
          </div>
          {optionSlots.map(([nameKey, valueKey]) => {
            const name = form[nameKey];
            if (name === '') return null;
            return (
              <label key={nameKey}>
                {name}
                <input
                  required
                  placeholder={`${name} değeri`}
                  value={form[valueKey]}
                  onChange={(e) => patch({ [valueKey]: e.target.value })}
                />
              </label>
            );
          })}

          <div className="full-field product-images-block">
            <div className="option-picker-head">
              <strong>Ürün Görselleri</strong>
              <button
                type="button"
                className="small-action neutral"
                onClick={() => setForm((f) => ({ ...f, image_urls: [...f.image_urls, ''] }))}
              >
                <ImagePlus size={15} aria-hidden="true" />
                Görsel Ekle
              </button>
            </div>
            {form.image_urls.map((url, index) => (
              <div key={index} className="product-image-row" data-testid="image-row">
                <input
                  aria-label={`Görsel ${index + 1}`}
                  placeholder="https://..."
                  value={url}
                  onChange={(e) =>
                    setForm((f) => ({ ...f, image_urls: f.image_urls.map((u, i) => (i === index ? e.target.value : u)) }))
                  }
                />
                <ImageUploadButton
                  uploading={uploadingRow === index}
                  disabled={uploading.running}
                  label={`Görsel ${index + 1} dosyası`}
                  onFile={(file) => void upload(index, file)}
                />
                <button
                  type="button"
                  className="icon-table-action danger"
                  aria-label="Görsel satırını sil"
                  title="Görsel satırını sil"
                  disabled={form.image_urls.length === 1 && url.trim() === ''}
                  onClick={() => removeImageRow(index)}
                >
                  <Trash2 size={14} aria-hidden="true" />
                </button>
              </div>
            ))}
          </div>

          <label className="full-field">
            Açıklama
            <textarea rows={5} value={form.description} onChange={(e) => patch({ description: e.target.value })} />
          </label>
        </div>
        <div className="form-footer">
          <span
            className={message?.tone === 'danger' ? 'inline-message danger text-wrap' : 'form-message text-wrap'}
            role={message?.tone === 'danger' ? 'alert' : 'status'}
            data-testid="manual-product-message"
          >
            {message?.text ?? ''}
          </span>
          <button type="submit" className="primary-action" disabled={saving.running}>
            {saving.running ? 'Kaydediliyor' : 'Ürün Ekle'}
          </button>
        </div>
      </form>
    </section>
  );
}

interface SuggestFieldProps {
  label: string;
  kind: 'brand' | 'category';
  value: string;
  entries: Suggestion[];
  placeholder: string;
  open: boolean;
  adding: boolean;
  onOpen: () => void;
  onClose: () => void;
  onChange: (value: string) => void;
  onAdd: () => void;
}

/** A text field with its menu of local entries; the menu reacts to the mouse press, so the field keeps focus. */
function SuggestField(props: SuggestFieldProps) {
  const { value, entries, open } = props;
  const shown = matchingSuggestions(entries, value);
  const showMenu = open && (entries.length > 0 || value.trim() !== '');
  const noun = props.kind === 'brand' ? 'marka' : 'kategori';
  const menuId = `${props.kind}-suggestions`;
  return (
    <div className="suggest-field">
      <label>
        {props.label}
        <input
          value={value}
          placeholder={props.placeholder}
          aria-controls={showMenu ? menuId : undefined}
          aria-expanded={showMenu}
          onFocus={props.onOpen}
          onBlur={props.onClose}
          onChange={(e) => {
            props.onChange(e.target.value);
            props.onOpen();
          }}
        />
      </label>
      {showMenu && (
        <div className="suggest-menu" id={menuId} role="listbox" aria-label={`${props.label} önerileri`}>
          {offersQuickAdd(entries, value) && (
            <button
              type="button"
              className="suggest-add"
              disabled={props.adding}
              onMouseDown={(e) => {
                e.preventDefault();
                props.onAdd();
              }}
            >
              {`"${value.trim()}" ${props.kind === 'brand' ? 'markasını' : 'kategorisini'} ekle`}
            </button>
          )}
          {shown.length === 0 ? (
            <p className="suggest-empty text-wrap">{`Eşleşen ${noun} yok. Yazdığınız değer yeni ${noun} olarak kaydedilir.`}</p>
          ) : (
            shown.map((entry) => (
              <div
                key={entry.id}
                role="option"
                aria-selected={entry.label === value}
                className="suggest-option"
                onMouseDown={(e) => {
                  e.preventDefault();
                  props.onChange(entry.label);
                  props.onClose();
                }}
              >
                <span className="text-clip" title={entry.label}>
                  {entry.label}
                </span>
                <small>{entry.productCount} ürün</small>
              </div>
            ))
          )}
        </div>
      )}
    </div>
  );
}
