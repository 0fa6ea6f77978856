// The order list panel: search and the invoice status filter over the imported orders,
// one row per order, and the detail of the chosen one (else the first shown) beside it.

import { useMemo, useState } from 'react';
import type { MarketplaceOrderListItem } from '../../api/orders';
import { formatCount, formatMoney } from '../../format';
import {
  canDraft,
  filterOrders,
  INVOICE_STATUS_FILTERS,
  invoiceStatusPill,
  orderCountText,
  orderDate,
  orderTitle,
  shownOrder,
} from './ordersInvoices';
import { OrderDetailPanel } from './OrderDetailPanel';
import type { OrdersInvoicesState } from './useOrdersInvoices';
import { ActionAnswer } from '../../components/ActionAnswer';
import { useOrderSearch } from './useOrderSearch';

export function OrderConsole({ state, busy }: { state: OrdersInvoicesState; busy: boolean }) {
  const { overview, busy: flags } = state;
  const [search, setSearch] = useState('');
  const [statusFilter, setStatusFilter] = useState('all');
  const [selectedId, setSelectedId] = useState<number | null>(null);
  const searched = useOrderSearch(search, overview);
  const orders = useMemo(
    () => filterOrders(overview, search, statusFilter, searched.found),
    [overview, search, statusFilter, searched.found],
  );
  const shown = shownOrder(orders, selectedId);
  const searching = search.trim() !== '';

  return (
    <section className="panel orders-console-panel">
      <div className="panel-header">
        <div>
          <h2>Sipariş Listesi</h2>
          <p>Son içeri alınan siparişleri arayın, fatura durumuna göre süzün ve işlem başlatın.</p>
        </div>
        {!flags.isLoading && (
          <span className="chip" data-testid="orders-count">
            {orderCountText(orders.length, overview, searching)}
          </span>
        )}
      </div>
      {searched.error && (
        <p className="inline-message danger text-wrap" role="alert">
          Sipariş araması yapılamadı. Ayrıntı: {searched.error}
        </p>
      )}
      <div className="orders-filters">
        <input
          type="search"
          value={search}
          placeholder="Sipariş no, pazaryeri kodu veya durum ara"
          aria-label="Sipariş ara"
          onChange={(e) => setSearch(e.target.value)}
        />
        <select value={statusFilter} aria-label="Fatura durumu" onChange={(e) => setStatusFilter(e.target.value)}>
          {INVOICE_STATUS_FILTERS.map((option) => (
            <option key={option.value} value={option.value}>
              {option.label}
            </option>
          ))}
        </select>
      </div>
      <div className="orders-console-grid">
        <div className="order-list" aria-label="Siparişler">
          {flags.isLoading ? (
            <div className="empty-row">Siparişler yükleniyor.</div>
          ) : orders.length === 0 ? (
            <div className="empty-row">Bu filtrelerle gösterilecek sipariş yok.</div>
          ) : (
            orders.map((order) => (
              <OrderRow key={order.id} order={order} selected={order.id === shown?.id} onSelect={() => setSelectedId(order.id)} />
            ))
          )}
        </div>
        <OrderDetailPanel
          order={shown}
          draftEnabled={canDraft(shown, busy)}
          onDraft={(id) => void state.createInvoiceDraft(id)}
        />
      </div>
      <ActionAnswer answer={state.message?.place === 'order' ? state.message : null} testId="orders-message" />
    </section>
  );
}

function OrderRow({ order, selected, onSelect }: { order: MarketplaceOrderListItem; selected: boolean; onSelect: () => void }) {
  const pill = invoiceStatusPill(order.invoice_status);
  const title = orderTitle(order);
  const line = `${order.marketplace_name} · ${orderDate(order)} · ${formatCount(order.item_count)} kalem`;
  return (
    <button type="button" className={selected ? 'order-card-row selected' : 'order-card-row'} aria-pressed={selected} onClick={onSelect}>
      <span className="order-card-text">
        <strong className="text-clip" title={title}>
          {title}
        </strong>
        <small className="text-clip" title={line}>
          {line}
        </small>
      </span>
      <span className="order-card-figures">
        <strong data-testid="order-amount">{formatMoney(order.payable_total ?? order.gross_total, order.currency)}</strong>
        <span className={`status-pill order-status-pill ${pill.tone}`}>
          {pill.label} · {order.matched_item_count}/{order.item_count} eşleşti
        </span>
      </span>
    </button>
  );
}
