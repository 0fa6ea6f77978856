// The product pool's message lines and the offer to select every matching product.

import { WorkerOffNote } from '../../components/jobs/WorkerOffNote';
import { allMatchingSelectedText, selectAllMatchingText } from './productPool';
import type { PriceStockDiffState } from './usePriceStockDiff';
import type { ProductPoolState } from './useProductPool';
import { runningDeletionText } from './useRunningDeletion';

export function ProductPoolMessages({ state, diff }: { state: ProductPoolState; diff: PriceStockDiffState }) {
  const { message, pendingDelete } = state;
  return (
    <>
      {message && !pendingDelete.length && (
        <div
          className={`inline-message text-wrap${message.tone === 'danger' ? ' danger' : ''}`}
          role={message.tone === 'danger' ? 'alert' : 'status'}
          data-testid="pool-message"
        >
          {message.text}
        </div>
      )}

      {state.runningDeletion && (
        <div className="inline-message text-wrap" role="status" data-testid="running-deletion">
          {runningDeletionText(state.runningDeletion)}
        </div>
      )}

      {diff.diffMessage && (
        <div className="inline-message text-wrap" role="status" data-testid="pool-diff-message">
          {diff.diffMessage}
        </div>
      )}
      {diff.diffMessage && <WorkerOffNote />}
    </>
  );
}

export function AllMatchingNote({ state, matchingOffer }: { state: ProductPoolState; matchingOffer: number | null }) {
  return (
    <>
      {state.allMatching ? (
        <p className="info-message text-wrap" role="status" data-testid="pool-all-matching">
          <span>{allMatchingSelectedText(state.allMatching.count)}</span>
          <button type="button" className="small-action" onClick={state.clearAllMatching}>
            Yalnız görünenler
          </button>
        </p>
      ) : (
        matchingOffer !== null && (
          <p className="info-message text-wrap" role="note">
            <button
              type="button"
              className="small-action"
              data-testid="pool-select-all-matching"
              onClick={() => state.selectAllMatching(matchingOffer)}
            >
              {selectAllMatchingText(matchingOffer)}
            </button>
          </p>
        )
      )}
    </>
  );
}
