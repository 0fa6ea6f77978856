// The last progress of a running deletion of products (`product-deletion-progress`):
// what a view shows while its delete command runs.

import { useEffect, useState } from 'react';
import { PRODUCT_DELETION_PROGRESS, type ProductDeletionProgress } from '../api/products';
import { listen } from '../bridge';

export function useDeletionProgress(): { progress: ProductDeletionProgress | null; clear: () => void } {
  const [progress, setProgress] = useState<ProductDeletionProgress | null>(null);
  useEffect(() => {
    let stop: (() => void) | null = null;
    let dropped = false;
    listen<ProductDeletionProgress>(PRODUCT_DELETION_PROGRESS, setProgress)
      .then((unlisten) => {
        if (dropped) unlisten();
        else stop = unlisten;
      })
      .catch(() => undefined);
    return () => {
      dropped = true;
      stop?.();
    };
  }, []);
  return { progress, clear: () => setProgress(null) };
}
