// The "Gönderim Hazırlığı" tab of the Trendyol management: the product pool checked page by
// page against the publishing rules, counters per problem kind, filters, each product's
// problems with a button that leads to their fix, the payload preview, and queueing ready
// products one by one or in bulk.

import { WorkerOffNote } from '../../../components/jobs/WorkerOffNote';
import { RefreshCw } from 'lucide-react';
import { useLinks, useSourceValueLists, useViewPlace } from '../../../frame/links';
import {
  READINESS_FILTERS,
  READINESS_STATS,
  brandAndCategory,
  isReady,
  pageRangeText,
  pager,
  readyIds,
  togglePage,
} from './readiness';
import {
  READINESS_TAB_WORDING,
  firstEnqueueIssue,
  issueActionLabel,
  issueTargetLabel,
  productFix,
  readinessFix,
  readinessNotes,
  type ReadinessFix,
} from './readinessText';
import { followFix } from './followFix';
import { ReadinessIssue } from './ReadinessIssue';
import { useReadiness } from './useReadiness';
import './readiness.css';

export interface ReadinessTabProps {
  /** The Trendyol account's marketplace id, else the Trendyol marketplace's id. */
  marketplaceId: number | null;
  /** Whether the Trendyol account is verified; the tab works only then. */
  verified: boolean;
  /** Whether the tab is on screen (it loads once by itself when shown). */
  visible?: boolean;
  /** Opens the Trendyol defaults of the management. */
  openDefaults?: () => void;
}

export function ReadinessTab({
  marketplaceId,
  verified,
  visible = true,
  openDefaults,
}: ReadinessTabProps) {
  const links = useLinks();
  const place = useViewPlace();
  const sources = useSourceValueLists();
  const state = useReadiness(verified ? marketplaceId : null, visible && verified, links.call.refreshJobs);
  const { summary, filter, ticked, loading, message, bulkRunning, queueingId, previewingId } = state;

  if (!verified) {
    return (
      <section className="readiness-tab" aria-label="Gönderim Hazırlığı">
        <p className="muted-note">Gönderim hazırlığı, Trendyol hesabı doğrulandığında açılır.</p>
      </section>
    );
  }

  const follow = (fix: ReadinessFix) => {
    state.setMessage({ text: fix.message, danger: false });
    followFix(fix, links, place.navigate, openDefaults);
  };
  const followText = (text: string, item: { product_id: number; brand: string | null; category_path: string | null }) =>
    follow(
      readinessFix(
        text,
        { productId: item.product_id, brand: item.brand, categoryPath: item.category_path },
        READINESS_TAB_WORDING,
        sources,
      ),
    );

  const items = summary?.items ?? [];
  const pageReady = readyIds(items);
  const tickedReady = pageReady.filter((id) => ticked.has(id)).length;
  const allTicked = pageReady.length > 0 && tickedReady === pageReady.length;
  const singleRunning = queueingId !== null || previewingId !== null;
  const range = summary ? pageRangeText(summary, filter) : null;
  const pages = summary ? pager(summary) : null;
  const bulk = state.bulkResult;

  return (
    <section className="readiness-tab" aria-labelledby="readiness-title" data-testid="readiness-tab">
      <div className="panel-header">
        <div>
          <h2 id="readiness-title">Gönderim Hazırlığı</h2>
          <p className="text-wrap">
            Yalnızca ürün havuzunda yönetilen kayıtların Trendyol’a gönderilmeden önce eksik kategori, marka, görsel,
            varyant ve zorunlu attribute durumunu kontrol edin. Pazaryerinden izleme/eşleştirme amacıyla içeri alınan
            kayıtlar bu kontrole dahil edilmez.
          </p>
        </div>
        <button type="button" className="primary-action secondary" disabled={loading} onClick={() => void state.load()}>
          <RefreshCw size={16} aria-hidden="true" className={loading ? 'spin' : undefined} />
          {loading ? 'Kontrol ediliyor' : 'Yeniden Kontrol Et'}
        </button>
      </div>

      {message && (
        <div
          className={`readiness-message inline-message text-wrap${loading ? ' working' : ''}${message.danger ? ' danger' : ''}`}
          role={message.danger ? 'alert' : 'status'}
          data-testid="readiness-message"
        >
          {message.text}
        </div>
      )}

      <div className="product-readiness-stats">
        {READINESS_STATS.map((stat) => (
          <div key={stat.field} className={`product-readiness-stat ${stat.tone}`}>
            <span>{stat.label}</span>
            <strong>{summary ? summary[stat.field] : 0}</strong>
          </div>
        ))}
      </div>

      {summary && (
        <div className="readiness-filters" role="group" aria-label="Gönderim hazırlığı filtreleri">
          {READINESS_FILTERS.map((entry) => (
            <button
              key={entry.key}
              type="button"
              className={entry.key === filter ? 'active' : undefined}
              disabled={loading}
              onClick={() => void state.load(entry.key, 0)}
            >
              {entry.label} <span>{summary[entry.field]}</span>
            </button>
          ))}
        </div>
      )}

      {summary && pageReady.length > 0 && (
        <div className="readiness-bulk-bar">
          <label>
            <input
              type="checkbox"
              checked={allTicked}
              disabled={bulkRunning || singleRunning}
              onChange={() => state.setTicked(togglePage(ticked, items))}
            />
            Bu sayfadaki hazır ürünleri seç
          </label>
          <span>{tickedReady} hazır ürün seçili</span>
          <button
            type="button"
            className="primary-action"
            disabled={bulkRunning || tickedReady === 0 || queueingId !== null}
            onClick={() => void state.queueTicked()}
          >
            {bulkRunning ? 'Kuyruğa Alınıyor' : 'Seçilenleri Kuyruğa Al'}
          </button>
        </div>
      )}

      {bulk && (
        <div
          className={`product-readiness-batch-result ${bulk.failed_count > 0 ? 'has-failures' : 'success'}`}
          data-testid="readiness-bulk-result"
        >
          <div className="readiness-batch-head">
            <strong>Toplu İşlem Sonucu</strong>
            <span>{bulk.queued_count} ürün kuyruğa alındı</span>
            <button type="button" className="ghost-action" onClick={state.clearBulkResult}>
              Kapat
            </button>
          </div>
          <dl className="readiness-batch-figures">
            <div>
              <dt>Seçilen</dt>
              <dd>{bulk.requested_count}</dd>
            </div>
            <div>
              <dt>Başarılı</dt>
              <dd>{bulk.queued_count}</dd>
            </div>
            <div>
              <dt>Hatalı</dt>
              <dd>{bulk.failed_count}</dd>
            </div>
          </dl>
          {bulk.queued_count > 0 && <WorkerOffNote />}
          {bulk.failures.slice(0, 8).map((failure) => {
            const item = items.find((candidate) => candidate.product_id === failure.product_id);
            const issue = firstEnqueueIssue(failure.error, item);
            return (
              <div key={failure.product_id} className="readiness-batch-failure">
                <span>Ürün #{failure.product_id}</span>
                <span className="text-wrap" title={failure.error}>
                  {failure.error}
                </span>
                <button
                  type="button"
                  className="secondary-soft-action"
                  onClick={() =>
                    item
                      ? followText(issue, item)
                      : follow(productFix(failure.product_id, 'Hatayı düzeltip hazırlığı tekrar kontrol edin.'))
                  }
                >
                  {item ? issueActionLabel(issue) : issueTargetLabel('products')}
                </button>
              </div>
            );
          })}
          {bulk.failures.length > 8 && <p className="muted-note">+{bulk.failures.length - 8} hata daha</p>}
        </div>
      )}

      {state.preview && (
        <div className="readiness-preview" data-testid="readiness-preview">
          <div className="readiness-batch-head">
            <strong>Trendyol payload önizlemesi</strong>
            <span>
              Ürün #{state.preview.product_id} · {state.preview.marketplace_code}
            </span>
            <button type="button" className="ghost-action" onClick={state.clearPreview}>
              Kapat
            </button>
          </div>
          <pre>{JSON.stringify(state.preview.request_body, null, 2)}</pre>
        </div>
      )}

      {summary ? (
        items.length === 0 ? (
          <div className="readiness-empty">
            <strong>{summary.checked_count === 0 ? 'Kontrol edilecek ürün yok.' : 'Bu filtrede ürün yok.'}</strong>
            <p className="text-wrap">
              {summary.checked_count === 0
                ? 'Ürün havuzuna ürün eklendiğinde burada Trendyol gönderim hazırlığı görünecek.'
                : 'Bu filtreye uyan ürün bulunamadı. Başka bir filtre seçerek ürünleri görüntüleyebilirsiniz.'}
            </p>
          </div>
        ) : (
          <ul className="readiness-list">
            {items.map((item) => {
              const ready = isReady(item);
              const notes = readinessNotes(item.missing_fields);
              const line = brandAndCategory(item);
              return (
                <li
                  key={item.product_id}
                  className={`product-readiness-row ${item.readiness_status}`}
                  data-testid="readiness-row"
                >
                  <label className="readiness-pick">
                    <input
                      type="checkbox"
                      checked={ticked.has(item.product_id)}
                      disabled={!ready || bulkRunning || queueingId !== null}
                      onChange={() => {
                        const next = new Set(ticked);
                        if (next.has(item.product_id)) next.delete(item.product_id);
                        else next.add(item.product_id);
                        state.setTicked(next);
                      }}
                    />
                    {ready ? 'Seç' : 'Eksik'}
                  </label>
                  <div className="readiness-product">
                    <span className="muted-note">Ürün #{item.product_id}</span>
                    <strong className="truncate" title={item.name}>
                      {item.name}
                    </strong>
                    <span className="truncate muted-note" title={line}>
                      {line}
                    </span>
                    <span className="muted-note">
                      {item.variant_count} varyant · {item.image_count} görsel
                    </span>
                  </div>
                  <div className="readiness-issues">
                    <span className={ready ? 'chip' : 'chip danger'}>{ready ? 'Hazır' : 'Eksik var'}</span>
                    {notes.issues.length === 0 ? (
                      <span className="muted-note">Trendyol gönderimi için temel kontroller tamam.</span>
                    ) : (
                      notes.issues.slice(0, 4).map((text, index) => (
                        <ReadinessIssue
                          key={index}
                          text={text}
                          item={item}
                          state={state}
                          onFollow={() => followText(text, item)}
                        />
                      ))
                    )}
                    {notes.issues.length > 4 && <span className="muted-note">+{notes.issues.length - 4} eksik daha</span>}
                    {notes.warnings.slice(0, 2).map((text, index) => (
                      <ReadinessIssue
                        key={`w${index}`}
                        text={text}
                        warning
                        item={item}
                        state={state}
                        onFollow={() => followText(text, item)}
                      />
                    ))}
                    {notes.warnings.length > 2 && (
                      <span className="muted-note">+{notes.warnings.length - 2} uyarı daha</span>
                    )}
                  </div>
                  <div className="readiness-actions">
                    <button
                      type="button"
                      className="ghost-action"
                      disabled={!ready || previewingId === item.product_id || queueingId !== null || bulkRunning}
                      onClick={() => void state.previewItem(item.product_id)}
                    >
                      {previewingId === item.product_id ? 'Hazırlanıyor' : 'Payload Önizle'}
                    </button>
                    <button
                      type="button"
                      className="primary-action"
                      disabled={!ready || queueingId === item.product_id || previewingId !== null || bulkRunning}
                      onClick={() => void state.queueItem(item.product_id)}
                    >
                      {queueingId === item.product_id ? 'Kuyruğa Alınıyor' : 'Kuyruğa Al'}
                    </button>
                  </div>
                </li>
              );
            })}
          </ul>
        )
      ) : (
        <div className="readiness-empty">
          <strong>Kontrol başlatılmadı.</strong>
          <p className="text-wrap">
            Yeniden kontrol butonu ile ürün havuzundaki ilk 500 ürünü Trendyol gönderim kurallarına göre tarayın.
          </p>
        </div>
      )}

      {range && <p className="muted-note text-wrap">{range}</p>}
      {summary && pages && (
        <div className="readiness-pager">
          <button
            type="button"
            className="ghost-action"
            disabled={loading || pages.previous === null}
            onClick={() => pages.previous !== null && void state.load(filter, pages.previous)}
          >
            Önceki
          </button>
          <span>{pages.label}</span>
          <button
            type="button"
            className="ghost-action"
            disabled={loading || pages.next === null}
            onClick={() => pages.next !== null && void state.load(filter, pages.next)}
          >
            Sonraki
          </button>
        </div>
      )}
    </section>
  );
}
