// The last progress of a running deletion of products (`product-deletion-progress`):
// what a view shows while its delete command runs.

import { PRODUCT_DELETION_PROGRESS, type ProductDeletionProgress } from '../api/products';
import { useEventState } from './useEventState';

export function useDeletionProgress(): { progress: ProductDeletionProgress | null; clear: () => void } {
  const [progress, setProgress] = useEventState<ProductDeletionProgress>(PRODUCT_DELETION_PROGRESS);
  return { progress, clear: () => setProgress(null) };
}
