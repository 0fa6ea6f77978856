// The two deletions of a source: the source itself (keeping or deleting its products)
// and only its products.

import { Dialog } from '../../components/Dialog';
import { formatCount } from '../../format';
import type { XmlSourcesState } from './useXmlSources';

const dangerText = (xml: XmlSourcesState) => (xml.formMessage?.tone === 'danger' ? xml.formMessage.text : null);

export function DeleteSourceDialog({ xml }: { xml: XmlSourcesState }) {
  const source = xml.pendingDeleteXmlSource!;
  const busy = xml.isDeletingXmlSource;
  return (
    <Dialog
      title="XML Şablonu Sil"
      label="XML şablonu sil"
      subtitle={source.name}
      onCancel={xml.cancelDeleteXmlSource}
      busy={busy}
      error={dangerText(xml)}
      className="confirm-modal"
      footer={
        <>
          <button type="button" className="ghost-action tall" disabled={busy} onClick={xml.cancelDeleteXmlSource} data-autofocus>
            Vazgeç
          </button>
          <button type="button" className="primary-action danger" disabled={busy} onClick={() => void xml.confirmDeleteXmlSource()}>
            {busy ? 'Siliniyor' : 'Sil'}
          </button>
        </>
      }
    >
      <p className="text-wrap">
        Bu işlem XML kaynağını, alan eşleştirmelerini ve import geçmişini kaldırır. Aşağıdaki seçime göre bu kaynaktan
        gelen ürünleri koruyabilir veya birlikte silebilirsiniz.
      </p>
      <fieldset className="delete-source-choices">
        <label className="inline-check">
          <input
            type="radio"
            name="delete-source-products"
            checked={!xml.deleteXmlSourceProducts}
            disabled={busy}
            onChange={() => xml.setDeleteXmlSourceProducts(false)}
          />
          Ürünleri koru
        </label>
        <label className="inline-check">
          <input
            type="radio"
            name="delete-source-products"
            checked={xml.deleteXmlSourceProducts}
            disabled={busy || source.product_count === 0}
            onChange={() => xml.setDeleteXmlSourceProducts(true)}
          />
          Bu XML kaynağından gelen {formatCount(source.product_count)} ürünü de sil
        </label>
      </fieldset>
      {xml.deletionProgressText && (
        <p className="text-wrap" role="status" data-testid="source-deletion-progress">
          {xml.deletionProgressText}
        </p>
      )}
    </Dialog>
  );
}

export function DeleteSourceProductsDialog({ xml }: { xml: XmlSourcesState }) {
  const source = xml.pendingDeleteXmlSourceProducts!;
  const busy = xml.isDeletingXmlSourceProducts;
  return (
    <Dialog
      title="XML Ürünlerini Sil"
      label="XML ürünlerini sil"
      subtitle={source.name}
      onCancel={xml.cancelDeleteXmlSourceProducts}
      busy={busy}
      error={dangerText(xml)}
      className="confirm-modal"
      footer={
        <>
          <button
            type="button"
            className="ghost-action tall"
            disabled={busy}
            onClick={xml.cancelDeleteXmlSourceProducts}
            data-autofocus
          >
            Vazgeç
          </button>
          <button
            type="button"
            className="primary-action danger"
            disabled={busy}
            onClick={() => void xml.confirmDeleteXmlSourceProducts()}
          >
            {busy ? 'Siliniyor' : 'Ürünleri Sil'}
          </button>
        </>
      }
    >
      <p className="text-wrap">
        Bu işlem sadece bu XML kaynağından gelen {formatCount(source.product_count)} ürünü ve bu ürünlerin varyantlarını,
        görsellerini ve senkron kayıtlarını siler. XML şablonu ve tedarikçi kaydı kalır.
      </p>
      {xml.deletionProgressText && (
        <p className="text-wrap" role="status" data-testid="source-deletion-progress">
          {xml.deletionProgressText}
        </p>
      )}
    </Dialog>
  );
}
