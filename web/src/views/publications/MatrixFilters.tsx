// The matrix's search, marketplace and status filters, the window it shows and the steps
// to the pages beside it. The pills' figures are the native counts over every product the
// search finds; a new search or filter starts at the first page.

import { useState } from 'react';
import type { MarketplacePublicationMatrix } from '../../api/listings';
import { formatCount } from '../../format';
import { MATRIX_PAGE_SIZE, pageSteps, STATUS_PILLS, windowText } from './matrixWindow';
import type { PublicationsState } from './usePublications';

interface Props {
  matrix: MarketplacePublicationMatrix;
  state: PublicationsState;
  busy: boolean;
}

export function MatrixFilters({ matrix, state, busy }: Props) {
  const { place, setPlace } = state;
  const [draft, setDraft] = useState(place.query);
  return (
    <div className="publication-filter-bar">
      <form
        className="publication-search"
        role="search"
        onSubmit={(event) => {
          event.preventDefault();
          setPlace({ query: draft });
        }}
      >
        <input
          type="search"
          aria-label="Ürün ara"
          placeholder="Ürün adı, SKU, barkod veya marka"
          value={draft}
          onChange={(event) => setDraft(event.target.value)}
        />
        <button type="submit" className="small-action" disabled={state.isLoading}>
          Ara
        </button>
      </form>
      <select
        aria-label="Pazaryeri filtresi"
        value={place.marketplace}
        disabled={busy}
        onChange={(e) => setPlace({ marketplace: e.target.value })}
      >
        <option value="all">Tüm aktif pazaryerleri</option>
        {matrix.columns.map((column) => (
          <option key={column.account_id} value={String(column.marketplace_id)}>
            {column.marketplace_name}
          </option>
        ))}
      </select>
      <div className="publication-pills" role="group" aria-label="Yayın durumu filtresi">
        {STATUS_PILLS.map((pill) => (
          <button
            key={pill.key}
            type="button"
            className={`filter-pill${place.status === pill.key ? ' active' : ''}`}
            aria-pressed={place.status === pill.key}
            disabled={busy}
            onClick={() => setPlace({ status: pill.key })}
          >
            {pill.label} <b>{formatCount(matrix.counts[pill.count])}</b>
          </button>
        ))}
      </div>
      <MatrixPager matrix={matrix} state={state} />
    </div>
  );
}

function MatrixPager({ matrix, state }: { matrix: MarketplacePublicationMatrix; state: PublicationsState }) {
  const steps = pageSteps(matrix);
  const go = (offset: number) => state.setPlace({ ...state.place, offset: Math.max(0, offset) });
  return (
    <div className="publication-pager" aria-label="Sayfalar">
      <span className="text-wrap" data-testid="matrix-window">
        Görünüm: {windowText(matrix)}
      </span>
      {(steps.previous || steps.next) && (
        <>
          <button
            type="button"
            className="small-action"
            disabled={!steps.previous || state.isLoading}
            onClick={() => go(matrix.offset - MATRIX_PAGE_SIZE)}
          >
            Önceki sayfa
          </button>
          <button
            type="button"
            className="small-action"
            disabled={!steps.next || state.isLoading}
            onClick={() => go(matrix.offset + MATRIX_PAGE_SIZE)}
          >
            Sonraki sayfa
          </button>
        </>
      )}
    </div>
  );
}
