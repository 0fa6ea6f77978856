// The two panels under the product table that follow the selected product: its
// marketplace publications, one card per sync record with its actions, and its newest
// price/stock operations with a status filter.

import { WorkerOffNote } from '../../components/jobs/WorkerOffNote';
import { Loader2, RefreshCw, ToggleLeft, ToggleRight, Upload } from 'lucide-react';
import type { JobRow } from '../../api/jobs';
import type { ProductMarketplaceSyncRow } from '../../api/listings';
import type { ProductListRow } from '../../api/products';
import { ClippedText } from '../../components/ClippedText';
import { formatCount } from '../../format';
import {
  OPERATION_FILTERS,
  filterEnabled,
  filteredOperations,
  operationCounts,
  operationLine,
  productOperationJobs,
  syncCard,
} from './productPanels';
import { useProductPanels, type PanelHandlers, type ProductPanelsState } from './useProductPanels';

export interface ProductPanelsProps extends PanelHandlers {
  product: ProductListRow | null;
  syncs: readonly ProductMarketplaceSyncRow[];
  isLoadingSyncs: boolean;
  syncMessage: string | null;
  jobs: readonly JobRow[];
}

export function ProductPanels(props: ProductPanelsProps) {
  const panels = useProductPanels(props);
  return (
    <div className="product-panels">
      <PublicationsPanel {...props} panels={panels} />
      <OperationsPanel product={props.product} jobs={props.jobs} panels={panels} />
    </div>
  );
}

function Empty({ title, text }: { title: string; text: string }) {
  return (
    <div className="product-panel-empty">
      <strong className="text-wrap">{title}</strong>
      <p className="text-wrap">{text}</p>
    </div>
  );
}

function PublicationsPanel(props: ProductPanelsProps & { panels: ProductPanelsState }) {
  const { product, syncs, isLoadingSyncs, syncMessage, panels } = props;
  let body;
  if (!product) {
    body = (
      <Empty
        title="Henüz ürün seçilmedi."
        text="Listeden bir ürün satırına tıklayın; hangi pazaryerlerinde ne durumda olduğunu burada takip edin."
      />
    );
  } else if (isLoadingSyncs) {
    body = <Empty title="Yayın kayıtları yükleniyor." text="Pazaryeri bağlantıları, son gönderim ve fiyat/stok durumları okunuyor." />;
  } else if (syncs.length === 0 && syncMessage) {
    // The records could not be read: the error above says so, never "not linked" beside it.
    body = null;
  } else if (syncs.length === 0 && product.marketplace_sync_count > 0) {
    // The row counts the product's records; an empty answer does not make it unlinked.
    body = (
      <Empty
        title="Yayın kayıtları gösterilemedi."
        text={`Ürün listesi bu ürünü ${formatCount(product.marketplace_sync_count)} pazaryerinde bağlı gösteriyor; kayıtları yeniden okumak için ürünü tekrar seçin.`}
      />
    );
  } else if (syncs.length === 0) {
    body = (
      <Empty
        title="Bu ürün henüz hiçbir pazaryerine bağlı değil."
        text="Ürün gönderildiğinde veya yayındaki ürünlerle eşleştiğinde burada pazaryeri kayıtları oluşacak."
      />
    );
  } else {
    body = (
      <div className="product-publication-cards">
        {syncs.map((sync) => (
          <SyncCardView key={sync.id} sync={sync} product={product} panels={panels} />
        ))}
      </div>
    );
  }
  return (
    <section className="panel product-publications-panel" aria-labelledby="product-publications-title">
      <div className="panel-header">
        <div className="panel-header-text">
          <h2 id="product-publications-title">Pazaryeri Yayınları</h2>
          <p className="text-wrap">
            {product
              ? `${product.name} ürününün pazaryeri bağlantıları ve son işlem durumları.`
              : 'Ürün havuzundan bir ürün seçtiğinizde pazaryeri yayın durumları burada görünür.'}
          </p>
        </div>
        {isLoadingSyncs && <Loader2 size={18} aria-hidden className="spin" />}
      </div>
      {syncMessage && (
        <div className="inline-message danger text-wrap" role="alert">
          {syncMessage}
        </div>
      )}
      {panels.message && (
        <div className="inline-message text-wrap" role="status" data-testid="product-panel-message">
          {panels.message}
        </div>
      )}
      {panels.message && <WorkerOffNote />}
      {body}
    </section>
  );
}

function SyncCardView({
  sync,
  product,
  panels,
}: {
  sync: ProductMarketplaceSyncRow;
  product: ProductListRow;
  panels: ProductPanelsState;
}) {
  const card = syncCard(sync, product);
  const busy = panels.busySyncId === sync.id;
  return (
    <article className="product-publication-card" data-testid={`sync-card-${sync.id}`}>
      <header className="product-publication-card-head">
        <span className="marketplace-badge">{card.code}</span>
        <div className="product-publication-card-title">
          <ClippedText as="strong" text={card.name} />
          <ClippedText as="small" text={card.externalId} />
        </div>
        <span className={`status-pill publish-sync-status ${card.chip.tone}`}>{card.chip.text}</span>
      </header>
      <small>{card.published}</small>
      <dl className="product-publication-facts">
        {card.facts.map(([label, value]) => (
          <div key={label}>
            <dt>{label}</dt>
            <dd>
              <ClippedText text={value} />
            </dd>
          </div>
        ))}
      </dl>
      {(card.priceDiff || card.stockDiff) && (
        <div className="product-publication-chips">
          {card.priceDiff && <span className="chip danger">Fiyat farklı</span>}
          {card.stockDiff && <span className="chip danger">Stok farklı</span>}
        </div>
      )}
      <p className="product-publication-message text-wrap">{card.message}</p>
      <div className="product-publication-actions">
        <button
          type="button"
          className="small-action"
          disabled={!card.managed || busy}
          title={card.priceStockTitle}
          onClick={() => panels.queuePriceStock(sync)}
        >
          <Upload size={13} aria-hidden className={busy ? 'spin' : undefined} />
          {busy ? 'Kuyruğa alınıyor' : 'Fiyat/Stok Güncelle'}
        </button>
        <button
          type="button"
          className={card.managed ? 'small-action danger' : 'small-action'}
          disabled={busy}
          onClick={() => panels.toggleManagement(sync)}
        >
          {card.managed ? <ToggleLeft size={13} aria-hidden /> : <ToggleRight size={13} aria-hidden />}
          {card.managementLabel}
        </button>
        <button
          type="button"
          className="small-action"
          disabled={busy || !card.hasBatchId}
          title={card.batchTitle}
          onClick={() => panels.recheckBatch(sync)}
        >
          <RefreshCw size={13} aria-hidden />
          Toplu Sonuç Kontrolü
        </button>
      </div>
    </article>
  );
}

function OperationsPanel({
  product,
  jobs,
  panels,
}: {
  product: ProductListRow | null;
  jobs: readonly JobRow[];
  panels: ProductPanelsState;
}) {
  const shown = product ? productOperationJobs(jobs, product.id) : [];
  const counts = operationCounts(shown);
  const filtered = filteredOperations(shown, panels.filter);
  let body;
  if (!product) {
    body = (
      <Empty
        title="Henüz ürün seçilmedi."
        text="Listeden ürün seçin; fiyat/stok gönderim geçmişini ve bekleyen işleri burada izleyin."
      />
    );
  } else if (shown.length === 0) {
    body = (
      <Empty
        title="Bu ürün için fiyat/stok operasyonu yok."
        text="Fiyat/Stok Güncelle veya Farkları Güncelle aksiyonlarından sonra işler burada listelenir."
      />
    );
  } else {
    body = (
      <>
        <dl className="product-operation-summary">
          <div>
            <dt>Son operasyon</dt>
            <dd>{formatCount(counts.all)}</dd>
          </div>
          <div>
            <dt>Bekleyen/çalışan</dt>
            <dd>{formatCount(counts.waiting)}</dd>
          </div>
          <div>
            <dt>Tamamlanan</dt>
            <dd>{formatCount(counts.success)}</dd>
          </div>
          <div>
            <dt>Hatalı</dt>
            <dd>{formatCount(counts.failed)}</dd>
          </div>
        </dl>
        <div className="product-operation-filters" role="group" aria-label="Operasyon durumu filtresi">
          {OPERATION_FILTERS.map((item) => (
            <button
              key={item.key}
              type="button"
              className={`filter-pill${panels.filter === item.key ? ' active' : ''}`}
              aria-pressed={panels.filter === item.key}
              disabled={!filterEnabled(item.key, counts)}
              onClick={() => panels.setFilter(item.key)}
            >
              {item.label} <b>{formatCount(counts[item.key])}</b>
            </button>
          ))}
        </div>
        {filtered.length === 0 ? (
          <Empty title="Bu filtrede operasyon yok." text="Başka bir durum filtresi seçerek son işlemleri kontrol edin." />
        ) : (
          <ul className="product-operation-list">
            {filtered.map((job) => (
              <OperationLineView key={job.id} job={job} />
            ))}
          </ul>
        )}
      </>
    );
  }
  return (
    <section className="panel product-operations-panel" aria-labelledby="product-operations-title">
      <div className="panel-header">
        <div className="panel-header-text">
          <h2 id="product-operations-title">Fiyat/Stok Operasyonları</h2>
          <p className="text-wrap">
            {product
              ? `${product.name} için kuyruğa alınan son fiyat/stok ve batch kontrol işlemleri.`
              : 'Ürün havuzundan bir ürün seçtiğinizde son fiyat/stok işlemleri burada görünür.'}
          </p>
        </div>
      </div>
      {body}
    </section>
  );
}

function OperationLineView({ job }: { job: JobRow }) {
  const line = operationLine(job);
  return (
    <li className="product-operation-line" data-testid={`operation-${job.id}`}>
      <div className="product-operation-main">
        <ClippedText as="strong" text={line.title} />
        <ClippedText as="small" text={line.place} />
      </div>
      <span className={`status-pill job-status-badge ${line.tone}`}>{line.status}</span>
      <span className="product-operation-attempts">
        <b>{line.attempts}</b> <small>Deneme</small>
      </span>
      <p className="product-operation-detail text-wrap">{line.detail}</p>
    </li>
  );
}
