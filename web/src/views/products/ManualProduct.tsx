// The manual product form: one product with its first sales data, its images and up to
// three option names. Brand and category fields propose the local entries and can add a
// missing one on the spot.

import { ArrowLeft } from 'lucide-react';
import type { FormEvent } from 'react';
import type { LocalBrandRow, LocalCategoryRow } from '../../api/catalog';
import type { ViewKey } from '../../frame/navigation';
import { CurrencySelect, MarketplaceDetailsFields, OptionValueField } from './fields/FieldGroups';
import { MoneyField, NumberField } from './fields/NumberFields';
import { SuggestField } from './fields/SuggestField';
import { TextAreaField, TextField } from './fields/TextFields';
import { ImageRows } from './ImageRows';
import { brandSuggestions, categorySuggestions, chosenOptionSlots } from './manualProduct';
import { OptionPicker } from './OptionPicker';
import { useManualProduct } from './useManualProduct';
import './products.css';

export interface ManualProductProps {
  localBrands: LocalBrandRow[];
  localCategories: LocalCategoryRow[];
  refreshProducts: () => Promise<void>;
  refreshLocalCatalogs: () => Promise<void>;
  handleSelectProduct: (productId: number) => void;
  setActiveView: (view: ViewKey) => void;
}

export function ManualProduct(props: ManualProductProps) {
  const state = useManualProduct({
    localCategories: props.localCategories,
    refreshProducts: props.refreshProducts,
    refreshLocalCatalogs: props.refreshLocalCatalogs,
    showSavedProduct: (id) => {
      props.handleSelectProduct(id);
      props.setActiveView('products');
    },
  });
  const { form, patch, message } = state;
  const brandEntries = brandSuggestions(props.localBrands);
  const categoryEntries = categorySuggestions(props.localCategories);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    void state.save();
  };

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
          <TextField label="Ürün adı" className="full-field" required value={form.name} onChange={(v) => patch({ name: v })} />
          <SuggestField
            label="Marka"
            kind="brand"
            value={form.brand}
            entries={brandEntries}
            placeholder={brandEntries.length === 0 ? 'Yeni marka girin' : 'Marka ara veya yeni marka gir'}
            open={state.menu === 'brand'}
            adding={state.isAdding}
            onOpen={() => state.openMenu('brand')}
            onClose={() => state.closeMenu('brand')}
            onChange={(v) => patch({ brand: v })}
            onAdd={() => void state.addBrand()}
          />
          <SuggestField
            label="Kategori"
            kind="category"
            value={form.category_path}
            entries={categoryEntries}
            placeholder={categoryEntries.length === 0 ? 'Ana Kategori > Alt Kategori' : 'Kategori ara veya yeni kategori gir'}
            open={state.menu === 'category'}
            adding={state.isAdding}
            onOpen={() => state.openMenu('category')}
            onClose={() => state.closeMenu('category')}
            onChange={(v) => patch({ category_path: v })}
            onAdd={() => void state.addCategory()}
          />
          <TextField
            label="Tedarikçi ürün kodu"
            value={form.external_product_code}
            onChange={(v) => patch({ external_product_code: v })}
          />
          <TextField label="Barkod" placeholder="Trendyol ürün barkodu" value={form.barcode} onChange={(v) => patch({ barcode: v })} />
          <TextField label="SKU" placeholder="Stok kodu" value={form.sku} onChange={(v) => patch({ sku: v })} />
          <MoneyField label="Satış fiyatı" required value={form.sale_price} onChange={(v) => patch({ sale_price: v })} />
          <CurrencySelect value={form.currency} onChange={(v) => patch({ currency: v })} />
          <NumberField label="Stok" step="1" required value={form.stock_quantity} onChange={(v) => patch({ stock_quantity: v })} />
          <MoneyField label="Alış fiyatı" value={form.purchase_price} onChange={(v) => patch({ purchase_price: v })} />
          <NumberField label="KDV %" placeholder="20" value={form.tax_rate} onChange={(v) => patch({ tax_rate: v })} />
          <NumberField label="Desi" placeholder="0" value={form.desi} onChange={(v) => patch({ desi: v })} />
          <NumberField label="Ağırlık" step="0.01" placeholder="kg" value={form.weight} onChange={(v) => patch({ weight: v })} />
          <MarketplaceDetailsFields form={form} onChange={patch} conditionLabel="Ürün durumu" hints />

          <OptionPicker chosen={state.chosen} onPick={state.pickOptions} />
          {chosenOptionSlots(form).map(({ valueKey, name }) => (
            <OptionValueField key={valueKey} name={name} required value={form[valueKey]} onChange={(v) => patch({ [valueKey]: v })} />
          ))}

          <ImageRows state={state} />

          <TextAreaField label="Açıklama" rows={5} value={form.description} onChange={(v) => patch({ description: v })} />
        </div>
        <div className="form-footer">
          <span
            className={message?.tone === 'danger' ? 'inline-message danger text-wrap' : 'form-message text-wrap'}
            role={message?.tone === 'danger' ? 'alert' : 'status'}
            data-testid="manual-product-message"
          >
            {message?.text ?? ''}
          </span>
          <button type="submit" className="primary-action" disabled={state.isSaving}>
            {state.isSaving ? 'Kaydediliyor' : 'Ürün Ekle'}
          </button>
        </div>
      </form>
    </section>
  );
}
