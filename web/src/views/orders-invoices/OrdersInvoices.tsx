// The orders and invoices view: import the recent orders of every active marketplace
// account, read an order with its lines and invoice readiness, run the invoice steps one
// at a time or as batches, and keep the invoice provider accounts. State that outlives
// the view comes from its store; search, filter, selection and detail are the view's own.

import { useMemo, useState } from 'react';
import type { InvoiceListItem, MarketplaceOrderListItem, OrderImportProgress } from '../../api/orders';
import { ConfirmDialog } from '../../components/ConfirmDialog';
import { stateWordText } from '../../components/stateWords';
import { formatCount, formatMoney, formatShortDateTime } from '../../format';
import {
  batchButtons,
  canDraft,
  DAYS_BACK_OPTIONS,
  filterOrders,
  formatOrderTime,
  INVOICE_STATUS_FILTERS,
  invoiceRowAction,
  invoiceStatusPill,
  isBusy,
  orderTitle,
  progressTitle,
  progressWidth,
  RESEND_CONFIRM_TEXT,
  shownOrder,
  submissionLabel,
} from './ordersInvoices';
import { useOrderDetail } from './useOrderDetail';
import type { OrdersInvoicesState } from './useOrdersInvoices';
import './ordersInvoices.css';

const STEPS = [
  ['Siparişleri içeri al', 'Aktif pazaryerlerinden son siparişler okunur.'],
  ['Ürün eşleşmesini kontrol et', 'Barkod/SKU ile ürün havuzu bağlantısı izlenir.'],
  ['Fatura taslağı oluştur', 'Bekleyen siparişler sağlayıcıya hazırlanır.'],
  ['Pazaryerine gönder', 'Fatura linkleri siparişe işlenir.'],
] as const;

const orderDate = (order: { ordered_at: string | null; updated_at: string }) =>
  formatOrderTime(order.ordered_at ?? order.updated_at);

export function OrdersInvoices({ state }: { state: OrdersInvoicesState }) {
  const { overview, message, busy: flags } = state;
  const busy = isBusy(flags);
  const [search, setSearch] = useState('');
  const [statusFilter, setStatusFilter] = useState('all');
  const [selectedId, setSelectedId] = useState<number | null>(null);
  const orders = useMemo(() => filterOrders(overview, search, statusFilter), [overview, search, statusFilter]);
  const shown = shownOrder(orders, selectedId);
  const buttons = batchButtons(overview, busy);

  return (
    <section className="orders-invoices-view">
      <header className="topbar">
        <div>
          <h1>Siparişler</h1>
          <p>Aktif pazaryerlerindeki siparişleri içeri alın, ürün eşleşmelerini ve fatura hazırlığını tek ekranda takip edin.</p>
        </div>
        <div className="topbar-actions">
          <button type="button" className="ghost-action tall" disabled={busy} onClick={() => void state.refreshOrdersInvoices()}>
            Yenile
          </button>
          <button type="button" className="primary-action" disabled={busy} onClick={() => void state.importMarketplaceOrders()}>
            Siparişleri İçeri Al
          </button>
        </div>
      </header>

      {message && (
        <div className="info-message text-wrap" role="status" data-testid="orders-message">
          {message}
        </div>
      )}

      {state.orderImportProgress && <ProgressCard progress={state.orderImportProgress} />}

      <section className="metrics-grid" aria-label="Sipariş ve fatura metrikleri">
        <Metric label="Toplam sipariş" value={overview?.order_count} note="İçeri alınan pazaryeri siparişi" />
        <Metric label="Fatura bekleyen" value={overview?.pending_invoice_count} note="Taslak oluşturulması gereken" />
        <Metric label="Taslak fatura" value={overview?.draft_invoice_count} note="Belgeye çevrilmeyi bekleyen" />
        <Metric label="Pazaryerine giden" value={overview?.submitted_invoice_count} note="Link gönderimi tamamlanan" />
      </section>

      <section className="panel orders-workflow-panel">
        <span className="section-kicker">Sipariş operasyonu</span>
        <h2>Önce siparişi içeri al, sonra fatura ve gönderim akışını yürüt.</h2>
        <p className="text-wrap">
          Siparişler pazaryerinden okunur, yerel ürün havuzundaki kayıtlarla kontrol edilir ve fatura adımlarına hazırlanır.
        </p>
        <div className="orders-import-options" role="group" aria-label="Sipariş import ayarları">
          <label>
            Tarih aralığı
            <select value={state.orderImportDaysBack} disabled={busy} onChange={(e) => state.setOrderImportDaysBack(e.target.value)}>
              {DAYS_BACK_OPTIONS.map((option) => (
                <option key={option.value} value={option.value}>
                  {option.label}
                </option>
              ))}
            </select>
          </label>
          <label>
            Maksimum kayıt
            <input
              type="number"
              min={1}
              max={5000}
              step={50}
              value={state.orderImportLimit}
              disabled={busy}
              onChange={(e) => state.setOrderImportLimit(e.target.value)}
            />
          </label>
        </div>
        <ol className="orders-steps">
          {STEPS.map(([title, note], index) => (
            <li key={title}>
              <span>{index + 1}</span>
              <strong>{title}</strong>
              <small>{note}</small>
            </li>
          ))}
        </ol>
      </section>

      <section className="panel orders-console-panel">
        <div className="panel-header">
          <div>
            <h2>Sipariş Listesi</h2>
            <p>Son içeri alınan siparişleri arayın, fatura durumuna göre süzün ve işlem başlatın.</p>
          </div>
        </div>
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
      </section>

      <section className="panel invoice-action-panel">
        <span className="section-kicker">Fatura işlemleri</span>
        <h2>Bekleyen siparişleri toplu fatura akışına alın.</h2>
        <p className="text-wrap">
          Fatura sağlayıcı ayarları tamamlandıktan sonra taslak, belge ve pazaryeri gönderim adımları buradan yürütülür.
        </p>
        <div className="invoice-actions">
          <button type="button" className="primary-action" disabled={!buttons.workflow} onClick={() => void state.enqueueOrdersInvoiceWorkflow()}>
            Akışı Kuyruğa Al
          </button>
          <button type="button" className="ghost-action" disabled={!buttons.drafts} onClick={() => void state.createPendingInvoiceDrafts()}>
            Bekleyen Taslakları Oluştur
          </button>
          <button type="button" className="ghost-action" disabled={!buttons.issue} onClick={() => void state.issueDraftInvoices()}>
            Taslakları Belgeye Çevir
          </button>
          <button type="button" className="ghost-action" disabled={!buttons.submit} onClick={() => void state.submitIssuedInvoicesToMarketplace()}>
            Linkleri Pazaryerine Gönder
          </button>
        </div>
      </section>

      <div className="orders-invoices-grid">
        <InvoiceTable state={state} busy={busy} />
        <ProviderTable state={state} />
      </div>

      <ProviderForm state={state} />
    </section>
  );
}

function Metric({ label, value, note }: { label: string; value: number | undefined; note: string }) {
  return (
    <div className="metric-card">
      <span>{label}</span>
      <strong>{value ?? 0}</strong>
      <small>{note}</small>
    </div>
  );
}

function ProgressCard({ progress }: { progress: OrderImportProgress }) {
  const width = progressWidth(progress);
  return (
    <div className="panel orders-progress-card" aria-live="polite" data-testid="orders-progress">
      <strong>{progressTitle(progress)}</strong>
      <p className="text-wrap">{progress.message}</p>
      <div className="orders-progress-track" role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={Math.round(width)}>
        <span style={{ width: `${width}%` }} />
      </div>
      <small>
        %{Math.round(width)} · {formatCount(progress.current)} / {formatCount(progress.total)}
      </small>
    </div>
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
        <strong>{formatMoney(order.gross_total, order.currency)}</strong>
        <span className={`order-status-pill ${pill.tone}`}>
          {pill.label} · {order.matched_item_count}/{order.item_count} eşleşti
        </span>
      </span>
    </button>
  );
}

interface DetailPanelProps {
  order: MarketplaceOrderListItem | null;
  draftEnabled: boolean;
  onDraft: (orderId: number) => void;
}

function OrderDetailPanel({ order, draftEnabled, onDraft }: DetailPanelProps) {
  const { detail, isLoading, error } = useOrderDetail(order?.id ?? null, order?.updated_at ?? null);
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
      <span className={`order-status-pill ${pill.tone}`}>{pill.label}</span>
      <dl className="order-detail-grid">
        <dt>Pazaryeri sipariş kodu</dt>
        <dd className="text-wrap">{order.marketplace_order_id}</dd>
        <dt>Sipariş durumu</dt>
        <dd className="text-wrap">{stateWordText(order.status)}</dd>
        <dt>Kalem / eşleşme</dt>
        <dd>
          {order.item_count} kalem · {order.matched_item_count} eşleşti
        </dd>
        <dt>Tutar</dt>
        <dd>{formatMoney(order.gross_total, order.currency)}</dd>
        <dt>Son güncelleme</dt>
        <dd>{formatShortDateTime(order.updated_at)}</dd>
      </dl>
      <button type="button" className="primary-action" disabled={!draftEnabled} onClick={() => onDraft(order.id)}>
        Fatura Taslağı Oluştur
      </button>
      {error && <p className="muted-note text-wrap">{error}</p>}
      {isLoading && <p className="muted-note">Sipariş kalemleri yükleniyor.</p>}
      {detail && (
        <>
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
          <h4>Sipariş Kalemleri</h4>
          {detail.items.length === 0 ? (
            <div className="empty-row">Bu sipariş için kalem yok.</div>
          ) : (
            <ul className="order-lines" aria-label="Sipariş kalemleri">
              {detail.items.map((item) => {
                const matched = item.product_id !== null || item.variant_id !== null;
                const codes = `Barkod: ${item.barcode ?? '-'} · SKU: ${item.sku ?? '-'} · Adet: ${formatCount(item.quantity)}`;
                return (
                  <li key={item.id} className="order-line">
                    <div className="order-line-text">
                      <strong className="text-wrap">{item.product_name}</strong>
                      <small className="text-clip" title={codes}>
                        {codes}
                      </small>
                      <small className="text-wrap">
                        {item.matched_product_name
                          ? `Local ürün: ${item.matched_product_name}${item.matched_variant_sku ? ` / ${item.matched_variant_sku}` : ''}`
                          : 'Ürün havuzunda eşleşme bekliyor.'}
                      </small>
                    </div>
                    <div className="order-line-figures">
                      <strong>{formatMoney(item.line_total, detail.currency)}</strong>
                      <span className={`order-status-pill ${matched ? 'success' : 'pending'}`}>{matched ? 'Eşleşti' : 'Eşleşmedi'}</span>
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

function InvoiceTable({ state, busy }: { state: OrdersInvoicesState; busy: boolean }) {
  const invoices = state.overview?.recent_invoices ?? [];
  const [resending, setResending] = useState<InvoiceListItem | null>(null);
  const act = (invoice: InvoiceListItem) => {
    const action = invoiceRowAction(invoice, busy);
    if (action.kind === 'resend') return setResending(invoice);
    return action.kind === 'issue' ? state.issueInvoice(invoice.id) : state.submitInvoiceToMarketplace(invoice.id);
  };
  const resend = (invoice: InvoiceListItem) => {
    setResending(null);
    void state.submitInvoiceToMarketplace(invoice.id, true);
  };
  return (
    <section className="panel table-panel" aria-labelledby="recent-invoices-title">
      <div className="panel-header">
        <h2 id="recent-invoices-title">Son Faturalar</h2>
      </div>
      <div className="invoice-table-head">
        <span>Fatura</span>
        <span>Pazaryeri</span>
        <span>Sağlayıcı</span>
        <span>Durum</span>
        <span>Gönderim</span>
        <span>Aksiyon</span>
      </div>
      {state.busy.isLoading ? (
        <div className="empty-row">Faturalar yükleniyor.</div>
      ) : invoices.length === 0 ? (
        <div className="empty-row">Henüz fatura kaydı yok.</div>
      ) : (
        invoices.map((invoice) => {
          const action = invoiceRowAction(invoice, busy);
          const number = invoice.invoice_number ?? `#${invoice.id}`;
          return (
            <div className="invoice-table-row" key={invoice.id} data-testid="invoice-row">
              <span className="invoice-cell">
                <strong className="text-clip" title={number}>
                  {number}
                </strong>
                <small>{formatShortDateTime(invoice.issued_at ?? invoice.updated_at)}</small>
              </span>
              <span className="text-clip" title={invoice.marketplace_name}>
                {invoice.marketplace_name}
              </span>
              <span className="text-clip" title={invoice.provider_code ?? '-'}>
                {invoice.provider_code ?? '-'}
              </span>
              <span className="text-clip">{invoiceStatusPill(invoice.status).label}</span>
              <span className="text-clip" title={submissionLabel(invoice.marketplace_submission_status)}>
                {submissionLabel(invoice.marketplace_submission_status)}
              </span>
              <span>
                <button type="button" className="small-action" disabled={!action.enabled} onClick={() => void act(invoice)}>
                  {action.label}
                </button>
              </span>
            </div>
          );
        })
      )}
      {resending && (
        <ConfirmDialog
          title="Fatura Linkini Yeniden Gönder"
          subtitle={resending.invoice_number ?? `#${resending.id}`}
          message={<p className="text-wrap">{RESEND_CONFIRM_TEXT}</p>}
          confirmText="Yeniden Gönder"
          busy={false}
          onConfirm={() => resend(resending)}
          onCancel={() => setResending(null)}
        />
      )}
    </section>
  );
}

function ProviderTable({ state }: { state: OrdersInvoicesState }) {
  const accounts = state.invoiceProviderAccounts;
  return (
    <section className="panel table-panel" aria-labelledby="provider-accounts-title">
      <div className="panel-header">
        <h2 id="provider-accounts-title">Kayıtlı Sağlayıcılar</h2>
        <button type="button" className="ghost-action" onClick={() => void state.refreshInvoiceProviderAccounts()}>
          Yenile
        </button>
      </div>
      <div className="provider-table-head">
        <span>Hesap</span>
        <span>Sağlayıcı</span>
        <span>Credential</span>
        <span>Durum</span>
        <span>Aksiyon</span>
      </div>
      {accounts.length === 0 ? (
        <div className="empty-row">Henüz fatura sağlayıcı hesabı yok.</div>
      ) : (
        accounts.map((account) => (
          <div className="provider-table-row" key={account.id}>
            <span className="invoice-cell">
              <strong className="text-clip" title={account.name}>
                {account.name}
              </strong>
              <small className="text-clip" title={account.settings ?? '-'}>
                {account.settings ?? '-'}
              </small>
            </span>
            <span className="text-clip" title={account.provider_code}>
              {account.provider_code}
            </span>
            <span>{account.credentials_encrypted ? 'Keychain' : '-'}</span>
            <span>{account.is_active === 1 ? 'active' : 'passive'}</span>
            <span>
              <button type="button" className="small-action" onClick={() => state.handleEditInvoiceProviderAccount(account)}>
                Düzenle
              </button>
            </span>
          </div>
        ))
      )}
    </section>
  );
}

function ProviderForm({ state }: { state: OrdersInvoicesState }) {
  const form = state.providerForm;
  const editing = form.editingId !== null;
  return (
    <form className="panel invoice-provider-panel" onSubmit={(event) => void state.handleSaveInvoiceProviderAccount(event)}>
      <div className="panel-header">
        <div>
          <h2>{editing ? 'Fatura Sağlayıcı Düzenle' : 'Fatura Sağlayıcı Ayarı'}</h2>
          <p>Bu bölüm fatura entegrasyonu aktif edildiğinde kullanılacak hesap bilgisini saklar.</p>
        </div>
        {editing && (
          <button type="button" className="ghost-action" onClick={state.resetInvoiceProviderAccountForm}>
            Yeni Hesap
          </button>
        )}
      </div>
      <div className="provider-form-grid">
        <label>
          Sağlayıcı kodu
          <input
            required
            value={form.code}
            placeholder="mock_provider / efinans / logo"
            onChange={(e) => state.updateProviderForm({ code: e.target.value })}
          />
        </label>
        <label>
          Hesap adı
          <input
            required
            value={form.name}
            placeholder="Örn. Ana e-Fatura Hesabı"
            onChange={(e) => state.updateProviderForm({ name: e.target.value })}
          />
        </label>
        <label>
          Credential JSON
          <textarea
            className="masked-secret"
            rows={4}
            spellCheck={false}
            autoComplete="off"
            value={form.credentials}
            placeholder={editing ? 'Boş bırakırsanız mevcut credential korunur.' : undefined}
            onChange={(e) => state.updateProviderForm({ credentials: e.target.value })}
          />
        </label>
        <label>
          Ayar JSON
          <textarea rows={4} spellCheck={false} value={form.settings} onChange={(e) => state.updateProviderForm({ settings: e.target.value })} />
        </label>
      </div>
      <label className="inline-check">
        <input type="checkbox" checked={form.isActive} onChange={(e) => state.updateProviderForm({ isActive: e.target.checked })} />
        Aktif sağlayıcı
      </label>
      <div className="form-footer">
        <button type="submit" className="primary-action">
          Kaydet
        </button>
      </div>
    </form>
  );
}
