// The publication matrix and its actions, held by the store so that they outlive the
// view: the page of the matrix for its search, filters and place, one single action at a
// time, bulk actions only while nothing else runs. Every action queues a job or switches
// management; nothing talks to a marketplace here.

import { useCallback, useRef, useState } from 'react';
import { useLinks, useViewPlace } from '../../frame/links';
import { useBulkActions } from './useBulkActions';
import { useMatrixLoad } from './useMatrixLoad';
import { useSingleActions } from './useSingleActions';

export function usePublications() {
  const links = useLinks();
  const { navigate } = useViewPlace();
  const [message, setMessage] = useState<string | null>(null);
  const load = useMatrixLoad(setMessage);
  const running = useRef<{ single: () => boolean; bulk: () => boolean }>({ single: () => false, bulk: () => false });
  const single = useSingleActions(load.reload, () => running.current.bulk());
  const bulk = useBulkActions(setMessage, load.reload, () => running.current.single());
  running.current = { single: single.isSingleRunning, bulk: bulk.isBulkRunning };

  // A not-ready refusal leads to the readiness tab, where what is missing is fixed.
  const onOpenReadiness = () => {
    links.call.openMarketplaceTab('publish-readiness');
    navigate('marketplaces');
  };

  // The user's reload shows every cell as it now stands, a queued send's too.
  const { clearSent } = single;
  const { onRefresh: loadAgain } = load;
  const onRefresh = useCallback(async () => {
    clearSent();
    await loadAgain();
  }, [clearSent, loadAgain]);

  return { ...load, ...single, ...bulk, onRefresh, message, onOpenReadiness };
}

export type PublicationsState = ReturnType<typeof usePublications>;
