// The Trendyol management tabs that other parts of the interface fill. A tab joins with
// one line here: its key and the component drawn as its content.

import type { ComponentType } from 'react';
import { useLinks } from '../../frame/links';
import { PublishLogs } from './logs/PublishLogs';
import type { ManagementTab } from './marketplaces';
import type { ManagementTabProps } from './managementTypes';
import { PublishedImport } from './published-import/PublishedImport';
import { ReadinessTab } from './readiness/ReadinessTab';

function PublishReadinessTab({ marketplaceId, verified, openDefaults }: ManagementTabProps) {
  return <ReadinessTab marketplaceId={marketplaceId} verified={verified} openDefaults={openDefaults} />;
}

function PublishedImportTab({ accountId, verified }: ManagementTabProps) {
  const { call } = useLinks();
  return (
    <PublishedImport
      accountId={accountId}
      verified={verified}
      onProductsChanged={() => void call.refreshProducts()}
      onManualMatchSaved={() => {
        void call.refreshMarketplaceAccounts();
        call.reloadCatalogMappingLists();
      }}
    />
  );
}

/** Content of the tabs drawn by their own components. */
export const PLUGGED_TABS: Partial<Record<ManagementTab, ComponentType<ManagementTabProps>>> = {
  'publish-readiness': PublishReadinessTab,
  'published-import': PublishedImportTab,
  logs: PublishLogs,
};
