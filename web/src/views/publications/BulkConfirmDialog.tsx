// The confirmation of a bulk action on one account column: what it does, how many
// records it touches, and the warning that it may not be undone.

import { Dialog } from '../../components/Dialog';
import { formatCount } from '../../format';
import { BULK_TEXTS, type BulkPlan } from './publicationBulk';

export function BulkConfirmDialog(props: {
  plan: BulkPlan;
  tickedCount: number;
  busy: boolean;
  onCancel: () => void;
  onConfirm: (plan: BulkPlan) => void;
}) {
  const { plan, tickedCount, busy } = props;
  const texts = BULK_TEXTS[plan.type];
  const account = `${plan.column.marketplace_name} · ${plan.column.account_name}`;
  return (
    <Dialog
      title="Toplu İşlemi Onayla"
      subtitle={account}
      onCancel={props.onCancel}
      busy={busy}
      className="marketplace-bulk-modal"
      footer={
        <>
          <button type="button" className="ghost-action" onClick={props.onCancel}>
            Vazgeç
          </button>
          <button
            type="button"
            className={texts.warning ? 'primary-action danger danger-button' : 'primary-action primary-button'}
            disabled={busy || plan.count === 0}
            onClick={() => props.onConfirm(plan)}
          >
            {texts.title}
          </button>
        </>
      }
    >
      <div className={`bulk-confirm-hero${texts.warning ? ' warning' : ''}`}>
        <strong>{texts.title}</strong>
        <span>{formatCount(plan.count)} kayıt etkilenecek</span>
        <p className="text-wrap">{texts.description}</p>
      </div>
      <dl className="bulk-confirm-figures">
        <div>
          <dt>Pazaryeri</dt>
          <dd className="text-wrap">{account}</dd>
        </div>
        <div>
          <dt>Seçim kapsamı</dt>
          <dd>{formatCount(tickedCount)} ürün</dd>
          <small>Aktif filtrede seçilen ürünler</small>
        </div>
        <div>
          <dt>Çalışma şekli</dt>
          <dd>Kuyruklu işlem</dd>
          <small>İşler arka planda sırayla çalışır</small>
        </div>
      </dl>
      <div className="inline-message warning text-wrap">
        <strong>Toplu işlem geri alınamaz olabilir.</strong> İşlem yalnızca seçili ürünlere ve seçilen pazaryeri
        kolonuna uygulanır. Özellikle satıştan çekme ve yönetim dışı bırakma işlemlerinde sonuçları kontrol ederek
        devam edin.
      </div>
    </Dialog>
  );
}
