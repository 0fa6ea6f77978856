// A deletion of products that goes on in the native side while this page did not start it
// (the window loaded the interface again after its web process ended, say): read at once,
// then again while it runs, so the view shows where it stands and lists what is left once
// it ends. The page's own deletion shows its progress in its dialog instead.

import { useEffect, useState } from 'react';
import { call } from '../../api/commands';
import type { ProductDeletionProgress } from '../../api/products';

/** How often a running deletion is read again. */
export const RUNNING_DELETION_POLL_MS = 2000;

/** The status line of a running deletion. */
export function runningDeletionText(progress: Pick<ProductDeletionProgress, 'message'>): string {
  return `Ürün silme sürüyor: ${progress.message}`;
}

export function useRunningDeletion(ownRun: boolean, refreshProducts: () => Promise<void>) {
  const [running, setRunning] = useState<ProductDeletionProgress | null>(null);
  useEffect(() => {
    if (ownRun) return;
    let dropped = false;
    let timer: number | undefined;
    let seen = false;
    const read = async () => {
      const progress = await call('get_running_product_deletion', {}).catch(() => null);
      if (dropped) return;
      setRunning(progress);
      if (progress) {
        seen = true;
        timer = window.setTimeout(() => void read(), RUNNING_DELETION_POLL_MS);
      } else if (seen) {
        void refreshProducts();
      }
    };
    void read();
    return () => {
      dropped = true;
      window.clearTimeout(timer);
    };
  }, [ownRun, refreshProducts]);
  return ownRun ? null : running;
}
