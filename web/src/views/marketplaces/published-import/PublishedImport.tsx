// The "Yayındaki Ürünleri İçeri Al" tab: the listing counts, a preview or a real import
// with its progress, the reconciliation of the result, the manual-match queue and the
// result list. The marketplace accounts view shows it for its Trendyol account.

import { useEffect, useMemo, useRef } from 'react';
import type { PublishedProductRow } from '../../../api/publishedImport';
import { formatCount } from '../../../format';
import {
  MANUAL_ROW_LIMIT,
  RESULT_ROW_LIMIT,
  draftState,
  manualRowKey,
  progressView,
  reconcile,
  resultFigures,
  statusLabel,
  suggestion,
  variantText,
  candidateProductId,
} from './publishedImport';
import './publishedImport.css';
import { usePublishedImportStore } from './publishedImportStore';
import { useManualMatches } from './useManualMatches';

export interface PublishedImportProps {
  /** The verified Trendyol account, or null. */
  accountId: number | null;
  verified: boolean;
  /** After an import that created products (the product pool reloads). */
  onProductsChanged?: () => void;
  /** After a manual match was saved (links and accounts reload). */
  onManualMatchSaved?: () => void;
}

const brandAndCategory = (item: PublishedProductRow) =>
  `${item.brand || 'Marka yok'} · ${item.category || 'Kategori yok'}`;

export function PublishedImport({ accountId, verified, onProductsChanged, onManualMatchSaved }: PublishedImportProps) {
  const state = usePublishedImportStore();
  const account = verified ? accountId : null;
  const { counts, isLoadingCounts, isImporting, loadCounts, result } = state;
  const askedCounts = useRef(false);

  useEffect(() => {
    if (account === null || counts || isLoadingCounts || askedCounts.current) return;
    askedCounts.current = true;
    void loadCounts(account);
  }, [account, counts, isLoadingCounts, loadCounts]);

  const queue = useMemo(() => result?.items.filter((item) => item.status === 'manual_review') ?? [], [result]);
  const matches = useManualMatches(account, queue.length > 0, onManualMatchSaved);

  const start = async (createMissing: boolean) => {
    const imported = await state.runImport(account, createMissing);
    if (imported && createMissing) onProductsChanged?.();
  };

  const progress = progressView(state.progress);
  const figures = [
    { label: 'Toplam', value: counts?.total, note: 'Onaylı ürün/varyant' },
    { label: 'Yayında', value: counts?.on_sale, note: 'Trendyol satışta' },
    { label: 'Satışa kapalı', value: counts?.not_on_sale, note: 'Onaylı ama satışta değil' },
  ];

  return (
    <section className="published-import" aria-labelledby="published-import-title" data-testid="published-import">
      <header className="published-import-hero">
        <div>
          <h2 id="published-import-title">Yayındaki Ürünleri İçeri Al</h2>
          <p>
            Trendyol’daki mevcut ilanları silmeden ürün havuzuyla eşleştirin veya eksik ürünleri kontrollü içeri alın.
          </p>
        </div>
        <div className="published-import-counts">
          {figures.map((figure) => (
            <div className="metric-card" key={figure.label}>
              <span>{figure.label}</span>
              <strong>{figure.value === undefined ? '-' : formatCount(figure.value)}</strong>
              <small>{figure.note}</small>
            </div>
          ))}
          <button
            type="button"
            className="primary-action secondary"
            disabled={isLoadingCounts || isImporting}
            onClick={() => void loadCounts(account)}
          >
            {isLoadingCounts && <span className="button-spinner" aria-hidden="true" />}
            {isLoadingCounts ? 'Okunuyor' : 'Sayıları Güncelle'}
          </button>
        </div>
      </header>

      {state.message && (
        <p
          className={state.messageIsError ? 'inline-message danger text-wrap' : 'inline-message text-wrap'}
          role={state.messageIsError ? 'alert' : 'status'}
          data-testid="published-import-message"
        >
          {state.message}
        </p>
      )}

      <div className="published-import-actions">
        <div>
          <strong>Güvenli içeri alma</strong>
          <span>Önce analiz et, sonra ürün havuzuna aktar.</span>
          <p>
            Barkod/SKU eşleşen ilanlar mevcut ürünlere bağlanır. Eşleşmeyen ilanlar ister önizlemede manuel kontrol
            bekler, ister ürün havuzunda yeni kayıt olarak açılır.
          </p>
        </div>
        <button type="button" className="primary-action secondary" disabled={isImporting} onClick={() => void start(false)}>
          Önizle
        </button>
        <button type="button" className="primary-action" disabled={isImporting} onClick={() => void start(true)}>
          Ürünleri İçeri Al
        </button>
      </div>

      {isImporting && (
        <div className="published-import-progress" data-testid="published-import-progress">
          <span className="progress-spinner" aria-hidden="true" />
          <strong>{progress.title}</strong>
          <span className="text-wrap">{progress.message}</span>
          <div
            className="published-import-bar"
            role="progressbar"
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={Math.round(progress.percent)}
          >
            <span style={{ width: `${progress.percent}%` }} />
          </div>
          <small data-testid="published-import-progress-line">{progress.line}</small>
        </div>
      )}

      {result ? (
        <ImportResult
          result={result}
          queue={queue}
          matches={matches}
        />
      ) : (
        <div className="empty-row">
          <strong>Bu adım ne yapar?</strong>
          <p>
            Trendyol ürünleri canlı API’den okunur. Sistem önce barkod, sonra SKU ile ürün havuzundaki varyantları
            arar. Eşleşenleri bağlar, eşleşmeyenleri önizlemede listeler veya onayla yeni ürün olarak içeri alır.
          </p>
        </div>
      )}
    </section>
  );
}

function ImportResult({
  result,
  queue,
  matches,
}: {
  result: NonNullable<ReturnType<typeof usePublishedImportStore>['result']>;
  queue: PublishedProductRow[];
  matches: ReturnType<typeof useManualMatches>;
}) {
  const { accounted, unaccounted, unread } = reconcile(result);
  const differs = unaccounted > 0 || unread > 0;
  return (
    <>
      <div className="metrics-grid published-import-figures" data-testid="published-import-figures">
        {resultFigures(result).map((figure) => (
          <div className={figure.danger ? 'metric-card danger' : 'metric-card'} key={figure.label}>
            <span>{figure.label}</span>
            <strong>{formatCount(figure.value)}</strong>
          </div>
        ))}
      </div>
      <p
        className={`published-import-reconciliation ${differs ? 'danger' : 'ok'}`}
        data-testid="published-import-reconciliation"
      >
        <strong>{differs ? 'Aktarım mutabakatında fark var' : 'Aktarım mutabakatı tamam'}</strong>
        <span>
          İşlenen kayıt: {accounted} / Okunan kayıt: {result.fetched_products}. Yeni açılan kayıt, yeni ürün kartı ve
          mevcut ürüne eklenen yeni varyantları birlikte sayar.
          {unread > 0 && ` Trendyol'un bildirdiği ${unread} ürün okunamadı: okuma listenin sonuna varmadan durdu.`}
        </span>
      </p>

      {queue.length > 0 && <ManualQueue queue={queue} total={result.manual_review_products} matches={matches} />}

      <section className="published-import-table" aria-labelledby="published-import-result-title">
        <h3 id="published-import-result-title">Aktarım sonucu</h3>
        <p className="text-wrap">{result.message}</p>
        {result.items.slice(0, RESULT_ROW_LIMIT).map((item, index) => (
          <div className="published-import-row" key={`${manualRowKey(item, index)}-${index}`} data-testid="published-import-item">
            <div>
              <strong className="text-wrap" title={item.name}>
                {item.name}
              </strong>
              <small>{brandAndCategory(item)}</small>
            </div>
            <div>
              <small>Barkod: {item.barcode || '-'}</small>
              <small>SKU: {item.sku || '-'}</small>
            </div>
            <span className={`status-pill published-import-status ${item.status}`}>{statusLabel(item.status)}</span>
            <div>
              <small>{item.local_product_id !== null ? `Yerel ürün #${item.local_product_id}` : 'Yerel eşleşme yok'}</small>
              <small className="text-wrap" title={item.reason}>
                {item.reason}
              </small>
            </div>
          </div>
        ))}
        {result.items.length > RESULT_ROW_LIMIT && (
          <p className="muted-note">İlk 250 kayıt gösteriliyor. Tam veri ürün havuzu ve eşleştirme kayıtlarına işlendi.</p>
        )}
      </section>
    </>
  );
}

function ManualQueue({
  queue,
  total,
  matches,
}: {
  queue: PublishedProductRow[];
  total: number;
  matches: ReturnType<typeof useManualMatches>;
}) {
  const listId = 'published-manual-suggestions';
  return (
    <section className="published-manual-queue" aria-labelledby="published-manual-title" data-testid="published-manual-queue">
      <h3 id="published-manual-title">Manuel eşleştirme kuyruğu</h3>
      <p>{Math.max(total, queue.length)} Trendyol ürünü barkod/SKU ile otomatik bağlanamadı.</p>
      <p className="muted-note">
        Yerel ürün adayı seçilip kaydedildiğinde pazaryeri bağlantısı veritabanına kalıcı yazılır.
      </p>
      {matches.message && (
        <p
          className={matches.messageIsError ? 'inline-message danger text-wrap' : 'inline-message text-wrap'}
          role={matches.messageIsError ? 'alert' : 'status'}
          data-testid="published-manual-message"
        >
          {matches.message}
        </p>
      )}
      <datalist id={listId}>
        {matches.suggestions.map((product) => {
          const { value, description } = suggestion(product);
          return (
            <option key={product.id} value={value}>
              {description}
            </option>
          );
        })}
      </datalist>
      {queue.slice(0, MANUAL_ROW_LIMIT).map((item, position) => {
        const key = manualRowKey(item, position);
        const draft = matches.draftOf(key);
        const chip = draftState(draft.saved, draft.candidate);
        const loading = matches.loadingKey === key;
        const saving = matches.savingKey === key;
        const hasProduct = candidateProductId(draft.candidate) !== null;
        return (
          <div className="published-manual-match-row" key={key} data-testid="published-manual-row">
            <div>
              <small>Trendyol ürünü</small>
              <strong className="text-wrap" title={item.name}>
                {item.name}
              </strong>
              <small>{brandAndCategory(item)}</small>
              <small>
                Barkod: {item.barcode || '-'} · SKU: {item.sku || '-'}
              </small>
              <small>Önerilen arama: {item.barcode || item.sku || item.name}</small>
            </div>
            <label>
              <span>Velmora ürün adayı</span>
              <input
                type="text"
                list={listId}
                placeholder="Ürün havuzunda ara veya local ürün seç"
                value={draft.candidate}
                onChange={(event) => void matches.changeCandidate(key, event.target.value)}
              />
            </label>
            {hasProduct && (
              <label>
                <span>Local varyant</span>
                <select
                  value={draft.variant}
                  disabled={loading || draft.variants.length === 0}
                  onChange={(event) => matches.chooseVariant(key, event.target.value)}
                >
                  <option value="">
                    {loading ? 'Varyantlar okunuyor' : draft.variants.length ? 'Varyant seç' : 'Varyant bulunamadı'}
                  </option>
                  {draft.variants.map((variant) => (
                    <option key={variant.id} value={String(variant.id)}>
                      #{variant.id} · {variantText(variant)}
                    </option>
                  ))}
                </select>
              </label>
            )}
            <span className={`published-manual-draft-state ${chip.tone}`.trim()}>{chip.text}</span>
            <button
              type="button"
              className="primary-action secondary"
              disabled={!hasProduct || saving || draft.saved !== undefined}
              onClick={() => void matches.save(key, item)}
            >
              {saving ? 'Kaydediliyor' : draft.saved ? 'Kaydedildi' : 'Kaydet'}
            </button>
          </div>
        );
      })}
      {Math.max(total, queue.length) > MANUAL_ROW_LIMIT && (
        <p className="muted-note">
          İlk 50 manuel kayıt gösteriliyor. Filtreli ve kalıcı manuel eşleştirme ekranı bir sonraki adımda genişletilecek.
        </p>
      )}
    </section>
  );
}
