// The readiness tab's smaller parts: its head with the check button, the message line, the
// counters, the filters, the payload preview, the product list (or why it is empty) and
// the pager.

import { RefreshCw } from 'lucide-react';
import { READINESS_FILTERS, READINESS_STATS, pageRangeText, pager } from './readiness';
import type { ReadinessFollow } from './readinessFollow';
import { ReadinessRow } from './ReadinessRow';
import type { ReadinessState } from './useReadiness';

export function ReadinessHead({ state }: { state: ReadinessState }) {
  const { loading } = state;
  return (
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
  );
}

export function ReadinessMessageLine({ state }: { state: ReadinessState }) {
  const { message, loading } = state;
  if (!message) return null;
  return (
    <div
      className={`readiness-message inline-message text-wrap${loading ? ' working' : ''}${message.danger ? ' danger' : ''}`}
      role={message.danger ? 'alert' : 'status'}
      data-testid="readiness-message"
    >
      {message.text}
    </div>
  );
}

/** The counters per problem kind, and the filters by them once a check has run. */
export function ReadinessCounts({ state }: { state: ReadinessState }) {
  const { summary, filter, loading } = state;
  return (
    <>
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
    </>
  );
}

export function ReadinessPreview({ state }: { state: ReadinessState }) {
  const { preview } = state;
  if (!preview) return null;
  return (
    <div className="readiness-preview" data-testid="readiness-preview">
      <div className="readiness-batch-head">
        <strong>Trendyol payload önizlemesi</strong>
        <span>
          Ürün #{preview.product_id} · {preview.marketplace_code}
        </span>
        <button type="button" className="ghost-action" onClick={state.clearPreview}>
          Kapat
        </button>
      </div>
      <pre>{JSON.stringify(preview.request_body, null, 2)}</pre>
    </div>
  );
}

function ReadinessEmpty({ title, text }: { title: string; text: string }) {
  return (
    <div className="readiness-empty">
      <strong>{title}</strong>
      <p className="text-wrap">{text}</p>
    </div>
  );
}

/** The page's products, or why there are none. */
export function ReadinessList({ state, follow }: { state: ReadinessState; follow: ReadinessFollow }) {
  const { summary } = state;
  if (!summary) {
    return (
      <ReadinessEmpty
        title="Kontrol başlatılmadı."
        text="Yeniden kontrol butonu ile ürün havuzundaki ilk 500 ürünü Trendyol gönderim kurallarına göre tarayın."
      />
    );
  }
  if (summary.items.length === 0) {
    return summary.checked_count === 0 ? (
      <ReadinessEmpty
        title="Kontrol edilecek ürün yok."
        text="Ürün havuzuna ürün eklendiğinde burada Trendyol gönderim hazırlığı görünecek."
      />
    ) : (
      <ReadinessEmpty
        title="Bu filtrede ürün yok."
        text="Bu filtreye uyan ürün bulunamadı. Başka bir filtre seçerek ürünleri görüntüleyebilirsiniz."
      />
    );
  }
  return (
    <ul className="readiness-list">
      {summary.items.map((item) => (
        <ReadinessRow key={item.product_id} item={item} state={state} follow={follow} />
      ))}
    </ul>
  );
}

/** Which products of the filter the page shows, and the buttons to the pages around it. */
export function ReadinessPager({ state }: { state: ReadinessState }) {
  const { summary, filter, loading } = state;
  if (!summary) return null;
  const range = pageRangeText(summary, filter);
  const pages = pager(summary);
  return (
    <>
      {range && <p className="muted-note text-wrap">{range}</p>}
      {pages && (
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
    </>
  );
}
