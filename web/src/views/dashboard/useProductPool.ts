// The totals of the profile's whole product pool: counted when the dashboard opens and
// again whenever the job list or the pool's own list changes (an import, a deletion ran).

import { useCallback, useEffect, useState } from 'react';
import { call } from '../../api/commands';
import type { ProductPoolTotals } from '../../api/products';
import { errorText } from '../../bridge';

export interface ProductPoolState {
  /** Null until the first answer. */
  totals: ProductPoolTotals | null;
  /** Why the last count failed; null when it did not. */
  error: string | null;
  retry: () => void;
}

export function useProductPool(...changeKeys: unknown[]): ProductPoolState {
  const [totals, setTotals] = useState<ProductPoolTotals | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [attempt, setAttempt] = useState(0);
  useEffect(() => {
    let current = true;
    call('count_product_pool', {}).then(
      (answer) => {
        if (!current) return;
        setTotals(answer);
        setError(null);
      },
      (reason: unknown) => {
        if (current) setError(errorText(reason));
      },
    );
    return () => {
      current = false;
    };
    // Keyed on the lists whose change may change the pool.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [attempt, ...changeKeys]);
  const retry = useCallback(() => setAttempt((n) => n + 1), []);
  return { totals, error, retry };
}
