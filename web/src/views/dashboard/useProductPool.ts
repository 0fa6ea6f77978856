// The totals of the profile's whole product pool: counted when the dashboard opens and
// again whenever the job list or the pool's own list changes (an import, a deletion ran).

import type { ProductPoolTotals } from '../../api/products';
import { useCommandAnswer } from '../../components/useCommandAnswer';

export interface ProductPoolState {
  /** Null until the first answer. */
  totals: ProductPoolTotals | null;
  /** Why the last count failed; null when it did not. */
  error: string | null;
  retry: () => void;
}

export function useProductPool(...changeKeys: unknown[]): ProductPoolState {
  const { answer, error, retry } = useCommandAnswer('count_product_pool', {}, changeKeys);
  return { totals: answer, error, retry };
}
