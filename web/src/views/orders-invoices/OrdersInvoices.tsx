// The orders and invoices view: import the recent orders of every active marketplace
// account, read an order with its lines and invoice readiness, run the invoice steps one
// at a time or as batches, and keep the invoice provider accounts. State that outlives
// the view comes from its store; search, filter, selection and detail are the order
// console's own.

import { ActionAnswer } from '../../components/ActionAnswer';
import { MetricCard } from '../../components/MetricCard';
import { batchButtons, isBusy } from './ordersInvoices';
import { InvoiceTable } from './InvoiceTable';
import { OrderConsole } from './OrderConsole';
import { ImportProgressCard, OrderImportPanel } from './OrderImportPanel';
import { ProviderAccountForm } from './ProviderAccountForm';
import { ProviderAccountTable } from './ProviderAccountTable';
import type { OrdersInvoicesState } from './useOrdersInvoices';
import './ordersInvoices.css';

export function OrdersInvoices({ state }: { state: OrdersInvoicesState }) {
  const { overview, message, busy: flags } = state;
  const busy = isBusy(flags);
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

      <ActionAnswer answer={message?.place === 'top' ? message : null} testId="orders-message" />

      {state.orderImportProgress && <ImportProgressCard progress={state.orderImportProgress} />}

      <section className="metrics-grid" aria-label="Sipariş ve fatura metrikleri">
        <MetricCard label="Toplam sipariş" value={overview?.order_count ?? 0} note="İçeri alınan pazaryeri siparişi" />
        <MetricCard label="Fatura bekleyen" value={overview?.pending_invoice_count ?? 0} note="Taslak oluşturulması gereken" />
        <MetricCard label="Taslak fatura" value={overview?.draft_invoice_count ?? 0} note="Belgeye çevrilmeyi bekleyen" />
        <MetricCard label="Pazaryerine giden" value={overview?.submitted_invoice_count ?? 0} note="Link gönderimi tamamlanan" />
      </section>

      <OrderImportPanel state={state} busy={busy} />

      <OrderConsole state={state} busy={busy} />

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
        <ActionAnswer answer={message?.place === 'batch' ? message : null} testId="orders-message" />
      </section>

      <div className="orders-invoices-grid">
        <InvoiceTable state={state} busy={busy} />
        <ProviderAccountTable state={state} />
      </div>

      <ProviderAccountForm state={state} />
    </section>
  );
}
