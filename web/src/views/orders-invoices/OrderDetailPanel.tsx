// The chosen order's detail: its codes, state and totals, the draft button, the invoice
// readiness notes and the order lines with their pool matches. The lines are asked for
// whenever the order (or its update time) changes.

import type { MarketplaceOrderListItem } from '../../api/orders';
import { stateWordText } from '../../components/stateWords';
import { formatCount, formatMoney, formatShortDateTime } from '../../format';
import { invoiceStatusPill, noDraftReason, orderDate, orderTitle } from './ordersInvoices';
import { PayableCheck } from './PayableCheck';
import { useOrderDetail } from './useOrderDetail';

interface DetailPanelProps {
  order: MarketplaceOrderListItem | null;
  draftEnabled: boolean;
  onDraft: (orderId: number) => void;
}

export function OrderDetailPanel({ order, draftEnabled, onDraft }: DetailPanelProps) {
  const { detail, isLoading, error, replace } = useOrderDetail(order?.id ?? null, order?.updated_at ?? null);
  if (!order) {
    return (
      <aside className="order-detail-panel">
        <div className="empty-row">Detay görmek için bir sipariş seçin.</div>
      </aside>
    );
  }
  const pill = invoiceStatusPill(order.invoice_status);
  return (
    <aside className="order-detail-panel" aria-label="Sipariş detayı">
      <span className="section-kicker">Seçili sipariş</span>
      <h3 className="text-wrap">{orderTitle(order)}</h3>
      <p className="text-wrap">
        {order.marketplace_name} · {orderDate(order)}
      </p>
      <span className={`status-pill order-status-pill ${pill.tone}`}>{pill.label}</span>
      <dl className="order-detail-grid">
        <dt>Pazaryeri sipariş kodu</dt>
        <dd className="text-wrap">{order.marketplace_order_id}</dd>
        <dt>Sipariş durumu</dt>
        <dd className="text-wrap">{stateWordText(order.status)}</dd>
        <dt>Kalem / eşleşme</dt>
        <dd>
          {order.item_count} kalem · {order.matched_item_count} eşleşti
        </dd>
        <dt>Ödenecek tutar</dt>
        <dd>{formatMoney(order.payable_total ?? order.gross_total, order.currency)}</dd>
        <dt>Son güncelleme</dt>
        <dd>{formatShortDateTime(order.updated_at)}</dd>
      </dl>
      {noDraftReason(order) === null ? (
        <button type="button" className="primary-action" disabled={!draftEnabled} onClick={() => onDraft(order.id)}>
          Fatura Taslağı Oluştur
        </button>
      ) : (
        <p className="muted-note text-wrap" data-testid="no-draft-reason">
          {noDraftReason(order)}
        </p>
      )}
      {error && <p className="muted-note text-wrap">{error}</p>}
      {isLoading && <p className="muted-note">Sipariş kalemleri yükleniyor.</p>}
      {detail && (
        <>
          {detail.state_reason && (
            <div className="order-readiness-warning text-wrap" data-testid="order-state-reason">
              {detail.state_reason}
            </div>
          )}
          <PayableCheck detail={detail} onConfirmed={replace} />
          {detail.invoice_change_message && (
            <div className="order-readiness-warning text-wrap" data-testid="order-invoice-change">
              {detail.invoice_change_message}
            </div>
          )}
          {detail.readiness_messages.length > 0 ? (
            <div className="order-readiness-warning text-wrap">
              <strong>Fatura hazırlığı için kontrol gerekiyor</strong>
              <span>{detail.readiness_messages.join(', ')}</span>
            </div>
          ) : (
            <div className="order-readiness-ok">Fatura taslağı için temel bilgiler hazır.</div>
          )}
          {(detail.items.some((item) => item.line_closed) || (detail.invoiced_discount_total ?? 0) > 0) && (
            <p className="muted-note text-wrap" data-testid="order-invoiced-total">
              {detail.items.some((item) => item.line_closed) && 'İptal/iade edilen kalemler faturaya girmez. '}
              Faturalanacak: brüt {formatMoney(detail.invoiced_gross_total, detail.currency)}, indirim{' '}
              {formatMoney(detail.invoiced_discount_total, detail.currency)}, KDV {formatMoney(detail.invoiced_tax_total, detail.currency)},
              ödenecek tutar {formatMoney(detail.invoiced_total, detail.currency)}
            </p>
          )}
          <h4>Sipariş Kalemleri</h4>
          {detail.items.length === 0 ? (
            <div className="empty-row">Bu sipariş için kalem yok.</div>
          ) : (
            <ul className="order-lines" aria-label="Sipariş kalemleri">
              {detail.items.map((item) => {
                const matched = item.product_id !== null || item.variant_id !== null;
                const codes = `Barkod: ${item.barcode ?? '-'} · SKU: ${item.sku ?? '-'} · Adet: ${formatCount(item.quantity)}`;
                return (
                  <li key={item.id} className={item.line_closed ? 'order-line closed-line' : 'order-line'}>
                    <div className="order-line-text">
                      <strong className="text-wrap">{item.product_name}</strong>
                      <small className="text-clip" title={codes}>
                        {codes}
                      </small>
                      <small className="text-wrap">
                        {item.matched_product_name
                          ? `Yerel ürün: ${item.matched_product_name}${item.matched_variant_sku ? ` / ${item.matched_variant_sku}` : ''}`
                          : 'Ürün havuzunda eşleşme bekliyor.'}
                      </small>
                    </div>
                    <div className="order-line-figures">
                      <strong>{formatMoney(item.line_total, detail.currency)}</strong>
                      {item.line_closed ? (
                        <span className="status-pill order-status-pill danger text-clip" title={stateWordText(item.line_status ?? '')}>
                          {stateWordText(item.line_status ?? '')}
                        </span>
                      ) : (
                        <span className={`status-pill order-status-pill ${matched ? 'success' : 'pending'}`}>{matched ? 'Eşleşti' : 'Eşleşmedi'}</span>
                      )}
                    </div>
                  </li>
                );
              })}
            </ul>
          )}
        </>
      )}
    </aside>
  );
}
