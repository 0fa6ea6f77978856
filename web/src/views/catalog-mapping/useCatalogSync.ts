// The catalogue sync of the chosen marketplace: one run at a time, its progress events
// while it runs, and its outcome in the view's message; a finished sync reloads the lists.

import { useEffect, useRef, useState } from 'react';
import { call } from '../../api/commands';
import { MARKETPLACE_CATALOG_SYNC_PROGRESS, type MarketplaceCatalogSyncProgress } from '../../api/marketplaceAccounts';
import { errorText, hasBridge, listen } from '../../bridge';
import { syncMessage } from './catalogMapping';
import type { MappingMessage } from './mappingTypes';

export function useCatalogSync(
  marketplaceId: number | null,
  setCatalogMessage: (message: MappingMessage | null) => void,
  reload: () => void,
) {
  const [isSyncingCatalog, setIsSyncingCatalog] = useState(false);
  const [syncProgress, setSyncProgress] = useState<MarketplaceCatalogSyncProgress | null>(null);

  // The sync's progress events, shown while a sync runs.
  useEffect(() => {
    if (!hasBridge()) return;
    const subscription = listen<MarketplaceCatalogSyncProgress>(MARKETPLACE_CATALOG_SYNC_PROGRESS, setSyncProgress).catch(
      () => null,
    );
    return () => void subscription.then((unlisten) => unlisten?.());
  }, []);

  const syncing = useRef(false);
  const handleSyncMarketplaceCatalog = async () => {
    if (syncing.current) return;
    setCatalogMessage(null);
    if (marketplaceId === null) {
      setCatalogMessage({ text: 'Önce pazaryeri seçin.', tone: 'danger' });
      return;
    }
    syncing.current = true;
    setIsSyncingCatalog(true);
    setSyncProgress(null);
    try {
      const result = await call('sync_marketplace_catalog', { marketplaceId });
      reload();
      setCatalogMessage({ text: syncMessage(result), tone: 'success' });
    } catch (error) {
      setCatalogMessage({ text: errorText(error), tone: 'danger' });
    } finally {
      syncing.current = false;
      setIsSyncingCatalog(false);
    }
  };

  return { isSyncingCatalog, syncProgress, handleSyncMarketplaceCatalog };
}
