// One product on one account of the matrix: the cell with its state and figures, and the
// action buttons that the cell and the detail dialog's section of that account share.

import { Ban, Send, ToggleLeft, ToggleRight, Trash2, Upload } from 'lucide-react';
import type { MarketplacePublicationCell, MarketplacePublicationProductRow } from '../../api/listings';
import { ActionAnswer } from '../../components/ActionAnswer';
import { jobBadge } from '../../components/jobs/jobLabels';
import { useJobsStore } from '../../components/jobs/JobsStore';
import { reasonFirstText } from '../../components/marketplaceReason';
import { notReadyRefusal } from '../../components/notReadyRefusal';
import { listingStatusText } from '../../components/stateWords';
import { formatDateTime } from '../../format';
import {
  cellPriceText,
  cellState,
  publishFailureReason,
  publishStateText,
  rejectionReasons,
  rejectionText,
} from './publications';
import { priceStockRefusalText, priceStockWaitText } from './priceStockText';
import { approvalUnansweredText, approvalWaitText } from './approvalWords';
import type { PublicationsState } from './usePublications';
import { pairKey } from './useSingleActions';

interface CellProps {
  product: MarketplacePublicationProductRow;
  cell: MarketplacePublicationCell;
  state: PublicationsState;
  /** Opens the removal dialog for this product and cell. */
  onRemove: () => void;
}

function cellStatusText(cell: MarketplacePublicationCell): string {
  if (cell.sync_id === null) return 'Gönderilmedi';
  if (rejectionReasons(cell) !== null) return 'Reddedildi';
  const publish = publishStateText(cell);
  if (publish) return publish;
  if (cell.marketplace_listing_status) return listingStatusText(cell.marketplace_listing_status);
  return 'Bağlı';
}

/**
 * The state of the send this view queued for the cell: "Kuyrukta" until its job runs,
 * then the job's own state, until the user reloads the matrix.
 */
function useSentState(state: PublicationsState, productId: number, marketplaceId: number): string | null {
  const { jobs } = useJobsStore();
  const jobId = state.sentJobs[pairKey(productId, marketplaceId)];
  if (jobId === undefined) return null;
  const job = jobs.find((j) => j.id === jobId);
  if (!job || job.status === 'pending') return 'Kuyrukta';
  return jobBadge(job).label;
}

export function PublicationMatrixCell(props: CellProps) {
  const { product, cell } = props;
  const s = cellState(cell, product);
  const sent = useSentState(props.state, product.product_id, cell.marketplace_id);
  const reason = publishFailureReason(cell);
  const refusal = priceStockRefusalText(cell);
  const wait = priceStockWaitText(cell);
  const rejection = rejectionReasons(cell);
  // An answer the native side could not read: its message says so and quotes its first words.
  const unread = cell.last_publish_status === 'unconfirmed' ? reasonFirstText(cell.last_publish_message) : '';
  return (
    <div
      className={`publication-marketplace-cell ${s.tone}`}
      data-testid={`cell-${product.product_id}-${cell.marketplace_id}`}
    >
      <div className="publication-cell-status">
        <strong className="text-wrap" data-testid="cell-status">
          {sent ?? cellStatusText(cell)}
        </strong>
        {cell.marketplace_listing_status && <small>{listingStatusText(cell.marketplace_listing_status)}</small>}
        {s.awaitingApproval && <small data-testid="approval-wait">{approvalWaitText(cell)}</small>}
      </div>
      {reason && (
        <p className="publication-cell-reason" title={reasonFirstText(cell.last_publish_message) || reason} data-testid="publish-failure-reason">
          {reason}
        </p>
      )}
      {unread && (
        <p className="publication-cell-reason" title={unread} data-testid="publish-unread-answer">
          {unread}
        </p>
      )}
      {refusal && (
        <p className="publication-cell-reason" title={refusal} data-testid="price-stock-refusal">
          {refusal}
        </p>
      )}
      {wait && (
        <p className="publication-cell-reason waits" title={cell.last_price_stock_message || wait} data-testid="price-stock-wait">
          {wait}
        </p>
      )}
      {rejection && (
        <p className="publication-cell-reason" title={rejectionText(rejection)} data-testid="rejection-reasons">
          {rejectionText(rejection)}
        </p>
      )}
      {s.awaitingApproval && approvalUnansweredText(cell) && (
        <p className="publication-cell-reason text-wrap" data-testid="approval-unanswered">
          {approvalUnansweredText(cell)}
        </p>
      )}
      {cell.approval_read_error && (
        <p className="publication-cell-reason" title={cell.approval_read_error} data-testid="approval-read-error">
          {cell.approval_read_error}
        </p>
      )}
      {s.linked ? (
        <>
          <dl className="publication-cell-figures">
            <dt>Pazaryeri fiyatı</dt>
            <dd>{cellPriceText(cell, product)}</dd>
            <dt>Pazaryeri stok</dt>
            <dd>{cell.marketplace_stock_quantity ?? '-'}</dd>
            <dt>Son yayın</dt>
            <dd>{cell.last_published_at ? formatDateTime(cell.last_published_at) : '-'}</dd>
          </dl>
          <div className="publication-cell-chips">
            {s.priceDiff && <span className="chip danger">Fiyat farklı</span>}
            {s.stockDiff && <span className="chip danger">Stok farklı</span>}
            {s.contentDiffers && (
              <span className="chip warning" data-testid="content-differs">
                İçerik farklı
              </span>
            )}
            {!s.managed && <span className="chip warning">Yönetim dışı</span>}
          </div>
        </>
      ) : (
        <p className="text-wrap">Bu ürün bu pazaryerine henüz gönderilmedi.</p>
      )}
      <CellActions {...props} />
    </div>
  );
}

/** The publish, management, price/stock, sale and removal buttons of one product on one account. */
export function CellActions({ product, cell, state, onRemove }: CellProps) {
  const s = cellState(cell, product);
  const pair = `${product.product_id}-${cell.marketplace_id}`;
  const publishing = state.actionKey === `publish-${pair}`;
  const syncing = state.actionKey === `price-stock-${pair}`;
  const changingSale = state.actionKey === `open-sale-${pair}` || state.actionKey === `close-sale-${pair}`;
  const switching = cell.sync_id !== null && state.actionKey === `management-${cell.sync_id}`;
  const anyRunning = publishing || syncing || changingSale || switching;
  const keys = [`publish-${pair}`, `price-stock-${pair}`, `open-sale-${pair}`, `close-sale-${pair}`, `management-${cell.sync_id}`];
  const answer = state.actionAnswer !== null && keys.includes(state.actionAnswer.key) ? state.actionAnswer : null;
  const canAct = s.linked && s.managed && !anyRunning;
  const actTitle = s.managed ? undefined : 'Yönetim dışı yayın güncellenmez.';
  const saleTitle = s.managed ? undefined : 'Yönetim dışı yayın değiştirilemez.';
  const id = product.product_id;
  const marketplaceId = cell.marketplace_id;
  const syncId = cell.sync_id;

  return (
    <div className="publication-cell-actions">
      <button
        type="button"
        className="small-action"
        disabled={publishing || syncing || changingSale}
        onClick={() => state.onPublishProduct(id, marketplaceId)}
      >
        <Send size={13} aria-hidden className={publishing ? 'spin' : undefined} />
        {!s.linked ? 'Gönder' : s.contentDiffers ? 'İçeriği gönder' : 'Tekrar Gönder'}
      </button>
      {s.linked && syncId !== null && (
        <button
          type="button"
          className={s.managed ? 'small-action muted' : 'small-action'}
          disabled={anyRunning}
          onClick={() => state.onToggleManagement(syncId, !s.managed)}
        >
          {s.managed ? (
            <ToggleLeft size={13} aria-hidden className={switching ? 'spin' : undefined} />
          ) : (
            <ToggleRight size={13} aria-hidden className={switching ? 'spin' : undefined} />
          )}
          {s.managed ? 'Yönetim Dışı' : 'Yönetime Al'}
        </button>
      )}
      {/* price/stock and sale act on a listing: an unsent, refused or rejected product has none */}
      {s.listed && !s.rejected && (
        <>
          <button
            type="button"
            className="small-action"
            disabled={!canAct}
            title={actTitle}
            onClick={() => state.onSyncPriceStock(id, marketplaceId)}
          >
            <Upload size={13} aria-hidden className={syncing ? 'spin' : undefined} />
            Fiyat/Stok
          </button>
          <button
            type="button"
            className="small-action"
            disabled={!canAct}
            title={saleTitle}
            onClick={() => (s.onSale ? state.onCloseSale(id, marketplaceId) : state.onOpenSale(id, marketplaceId))}
          >
            <Ban size={13} aria-hidden className={changingSale ? 'spin' : undefined} />
            {s.onSale ? 'Satışa Kapat' : 'Satışa Aç'}
          </button>
        </>
      )}
      <button
        type="button"
        className="small-action muted danger"
        disabled={!s.linked || anyRunning}
        title={s.linked ? undefined : 'Pazaryerinde yayın kaydı yok.'}
        onClick={onRemove}
      >
        <Trash2 size={13} aria-hidden />
        Kaldır
      </button>
      {answer?.tone === 'danger' ? (
        <ActionError text={answer.text} onOpenReadiness={state.onOpenReadiness} />
      ) : (
        <ActionAnswer answer={answer} testId="cell-answer" className="publication-cell-answer" />
      )}
    </div>
  );
}

/** A refused action of the cell; a not-ready refusal lists what is missing and leads to the readiness tab. */
function ActionError({ text, onOpenReadiness }: { text: string; onOpenReadiness: () => void }) {
  if (!notReadyRefusal(text)) {
    return (
      <p className="publication-cell-error text-wrap" role="alert">
        {text}
      </p>
    );
  }
  return (
    <div className="publication-cell-error text-wrap" role="alert">
      <RefusalText text={text} onOpenReadiness={onOpenReadiness} />
    </div>
  );
}

/** A refusal's text; a not-ready refusal as its lead sentence, the list of what is missing and the way to it. */
export function RefusalText({ text, onOpenReadiness }: { text: string; onOpenReadiness: () => void }) {
  const refusal = notReadyRefusal(text);
  if (!refusal) return <>{text}</>;
  return (
    <>
      <p>{refusal.reasons.length > 0 ? `${refusal.lead}:` : `${refusal.lead}.`}</p>
      {refusal.reasons.length > 0 && (
        <ul>
          {refusal.reasons.map((reason, index) => (
            <li key={index}>{reason}</li>
          ))}
        </ul>
      )}
      <button type="button" className="link-action" onClick={onOpenReadiness}>
        Gönderim Hazırlığı sekmesini aç
      </button>
    </>
  );
}
