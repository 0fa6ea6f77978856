// The safe ways to take a product off one account: close the sale or leave it
// unmanaged; deleting it at the marketplace stays shut.

import type { MarketplacePublicationCell, MarketplacePublicationProductRow } from '../../api/listings';
import { Dialog } from '../../components/Dialog';

/** The product and account cell a removal is asked for. */
export type Removal = { product: MarketplacePublicationProductRow; cell: MarketplacePublicationCell } | null;

export function RemovalDialog(props: {
  removal: NonNullable<Removal>;
  busy: boolean;
  onCancel: () => void;
  onCloseSale: () => void;
  onUnmanage: () => void;
}) {
  const { removal, busy } = props;
  const disabled = busy || removal.cell.sync_id === null;
  return (
    <Dialog
      title="Pazaryeri Yayınını Kaldır"
      subtitle={removal.product.product_name}
      onCancel={props.onCancel}
      busy={busy}
      className="marketplace-delete-modal"
      footer={
        <button type="button" className="ghost-action" onClick={props.onCancel}>
          Vazgeç
        </button>
      }
    >
      <div className="inline-message warning text-wrap">
        <strong>Fiziksel silme şu an kapalı.</strong> Pazaryerinden kalıcı silme her pazaryerinde farklı çalışır ve
        yorum/satış geçmişi kaybı riski taşır. Bu yüzden güvenli kaldırma adımı satıştan çekme ve Velmora yönetiminden
        çıkarma olarak uygulanır.
      </div>
      <div className="removal-choices">
        <button type="button" className="removal-choice" disabled={disabled} onClick={props.onCloseSale}>
          <strong>Satıştan Çek</strong>
          <span>Pazaryerinde stok 0 gönderilir; ilan satışa kapatılır ama kayıt korunur.</span>
        </button>
        <button type="button" className="removal-choice" disabled={disabled} onClick={props.onUnmanage}>
          <strong>Yönetim Dışı Bırak</strong>
          <span>Velmora bu yayına fiyat/stok veya satış güncellemesi uygulamaz.</span>
        </button>
        <button type="button" className="removal-choice" disabled>
          <strong>Pazaryerinden Kalıcı Sil</strong>
          <span>Adaptör ve çift onay politikası tamamlanınca açılacak.</span>
        </button>
      </div>
    </Dialog>
  );
}
