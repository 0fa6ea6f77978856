// The loaders the frame runs on start, on a profile change and on a view's first opening:
// the frame's own and those the stores put on the link board.

import { useMemo } from 'react';
import type { LinkBoard } from './links';
import type { LoaderKey } from './loads';
import type { FrameProfiles } from './useFrameProfiles';

export function useFrameLoaders(frame: FrameProfiles, call: LinkBoard['call']) {
  const { refreshDatabaseStatus, refreshProfiles } = frame;
  return useMemo<Record<LoaderKey, () => Promise<void>>>(
    () => ({
      refreshDatabaseStatus,
      refreshProfiles,
      refreshXmlSources: call.refreshXmlSources,
      refreshJobs: call.refreshJobs,
      refreshChanges: call.refreshChanges,
      refreshLocalCatalogs: call.refreshLocalCatalogs,
      refreshProducts: call.refreshProducts,
      refreshBunnySettings: call.refreshBunnySettings,
      refreshCatalogMappings: call.refreshCatalogMappings,
      refreshMarketplaceAccounts: call.refreshMarketplaceAccounts,
      refreshOrdersInvoices: call.refreshOrdersInvoices,
      refreshInvoiceProviderAccounts: call.refreshInvoiceProviderAccounts,
    }),
    [refreshDatabaseStatus, refreshProfiles, call],
  );
}
