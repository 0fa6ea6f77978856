// The detail dialog of one matrix row: the product's figures, then one section per account
// with its state, flags, last operation and the cell's own buttons. It shows the row it
// was opened with; a reload of the matrix changes it only when it is opened again.

import type {
  MarketplaceAccountOptionRow,
  MarketplacePublicationCell,
  MarketplacePublicationProductRow,
} from '../../api/listings';
import { ClippedText } from '../../components/ClippedText';
import { Dialog } from '../../components/Dialog';
import { localPriceRange, shortMarketplaceCode } from '../../components/marketplaceTexts';
import { formatCount, formatDateTime } from '../../format';
import { CellActions } from './PublicationCell';
import { brandAndCategory, cellPriceText, cellState, lastOperation, rejectionReasons, rejectionText, saleStateText } from './publications';
import { approvalUnansweredText, approvalWaitText } from './approvalWords';
import type { PublicationsState } from './usePublications';

export interface PublicationDetailProps {
  product: MarketplacePublicationProductRow;
  columns: readonly MarketplaceAccountOptionRow[];
  state: PublicationsState;
  onClose: () => void;
  /** Opens the removal dialog for a cell; the detail dialog is closed first. */
  onRemove: (cell: MarketplacePublicationCell) => void;
}

export function PublicationDetail({ product, columns, state, onClose, onRemove }: PublicationDetailProps) {
  const stockAndPrice = `${formatCount(product.total_stock)} stok · ${localPriceRange(product)}`;
  return (
    <Dialog
      title="Ürün Yayın Detayı"
      subtitle={product.product_name}
      onCancel={onClose}
      className="publication-detail-modal"
      footer={
        <button type="button" className="ghost-action" onClick={onClose}>
          Kapat
        </button>
      }
    >
      <dl className="publication-detail-summary">
        <div>
          <dt>Ürün havuzu</dt>
          <dd className="text-wrap">{product.product_name}</dd>
          <small className="text-wrap">{brandAndCategory(product)}</small>
        </div>
        <div>
          <dt>Varyant</dt>
          <dd>{formatCount(product.variant_count)}</dd>
          <small className="text-wrap">{stockAndPrice}</small>
        </div>
        <div>
          <dt>Kimlik</dt>
          <dd className="text-wrap">{product.sku || product.barcode || '-'}</dd>
          <small className="text-wrap">Barkod: {product.barcode || '-'}</small>
        </div>
      </dl>
      <div className="publication-detail-sections">
        {product.marketplaces.map((cell) => (
          <DetailSection
            key={`${cell.account_id}-${cell.marketplace_id}`}
            product={product}
            cell={cell}
            column={columns.find((c) => c.account_id === cell.account_id && c.marketplace_id === cell.marketplace_id)}
            state={state}
            onRemove={() => {
              onClose();
              onRemove(cell);
            }}
          />
        ))}
      </div>
    </Dialog>
  );
}

function DetailSection(props: {
  product: MarketplacePublicationProductRow;
  cell: MarketplacePublicationCell;
  column: MarketplaceAccountOptionRow | undefined;
  state: PublicationsState;
  onRemove: () => void;
}) {
  const { product, cell, column } = props;
  const s = cellState(cell, product);
  const operation = lastOperation(cell);
  const rejection = rejectionReasons(cell);
  const saleText = s.awaitingApproval ? approvalWaitText(cell) : saleStateText(s, cell.last_publish_status);
  const unanswered = s.awaitingApproval ? approvalUnansweredText(cell) : null;
  const name = column?.marketplace_name ?? 'Pazaryeri';
  return (
    <section
      className={`publication-detail-marketplace ${s.tone}`}
      aria-label={name}
      data-testid={`detail-${cell.account_id}-${cell.marketplace_id}`}
    >
      <header className="publication-detail-head">
        <span className="marketplace-code-badge">{column ? shortMarketplaceCode(column.marketplace_code) : 'PY'}</span>
        <div className="publication-detail-title">
          <ClippedText as="strong" text={name} />
          <ClippedText as="small" text={column?.account_name ?? 'Hesap'} />
        </div>
        <span className="publication-detail-sale">{saleText}</span>
      </header>
      <dl className="publication-cell-figures">
        <dt>Yönetim</dt>
        <dd>{!s.linked ? '-' : s.managed ? 'Velmora yönetiyor' : 'Yönetim dışı'}</dd>
        <dt>Pazaryeri fiyatı</dt>
        <dd>{cellPriceText(cell, product)}</dd>
        <dt>Ürün havuzu fiyatı</dt>
        <dd>{localPriceRange(product)}</dd>
        <dt>Pazaryeri stok</dt>
        <dd>{cell.marketplace_stock_quantity === null ? '-' : formatCount(cell.marketplace_stock_quantity)}</dd>
        <dt>Ürün havuzu stok</dt>
        <dd>{formatCount(product.total_stock)}</dd>
        <dt>Son yayın</dt>
        <dd>{formatDateTime(cell.last_published_at)}</dd>
      </dl>
      <div className="publication-cell-chips">
        {!s.linked && <span className="chip warning">Önce pazaryerine gönderilmeli</span>}
        {s.priceDiff && <span className="chip danger">Fiyat farklı</span>}
        {s.stockDiff && <span className="chip danger">Stok farklı</span>}
        {s.contentDiffers && <span className="chip warning">İçerik farklı</span>}
        {s.linked && !s.managed && <span className="chip warning">Yönetim dışı</span>}
        {s.linked && s.publishProblem && <span className="chip danger">Son gönderim sorunlu</span>}
        {s.linked && s.publishUnconfirmed && <span className="chip warning">Sonuç doğrulanamadı</span>}
        {s.linked && s.managed && !s.differs && !s.contentDiffers && !s.publishProblem && !s.publishUnconfirmed && (
          <span className="chip">Güncel görünüyor</span>
        )}
      </div>
      {rejection && (
        <p className="publication-cell-reason text-wrap" data-testid="detail-rejection-reasons">
          {rejectionText(rejection)}
        </p>
      )}
      {unanswered && <p className="publication-cell-reason text-wrap">{unanswered}</p>}
      {cell.approval_read_error && <p className="publication-cell-reason text-wrap">{cell.approval_read_error}</p>}
      {operation ? (
        <div className={`publication-detail-operation ${operation.tone}`}>
          <span>Son işlem</span>
          <strong className="text-wrap">{`${operation.kind} · ${operation.statusText}`}</strong>
          <small>{operation.date ? formatDateTime(operation.date) : 'Tarih yok'}</small>
          <p className="text-wrap">{operation.message}</p>
        </div>
      ) : (
        <div className="publication-detail-operation idle">
          <span>Son işlem</span>
          <strong>Kayıtlı işlem yok</strong>
          <p className="text-wrap">Bu pazaryeri için henüz gönderim veya fiyat/stok işlemi çalışmamış.</p>
        </div>
      )}
      <CellActions product={product} cell={cell} state={props.state} onRemove={props.onRemove} />
    </section>
  );
}
