// The marketplace accounts' store: the account list, the account form and its message
// outlive the view. The view's own state starts afresh for every profile.

import { createContext, useContext, useState, type ReactNode, type ComponentProps } from 'react';
import { AccountListProvider, useLinks, useMarketplaceList } from '../../frame/links';
import type { Marketplaces as MarketplacesView } from './Marketplaces';
import { lazyView } from '../../components/lazyView';
import { useMarketplaceAccounts, type MarketplaceAccountsState } from './useMarketplaceAccounts';


const Marketplaces = lazyView<ComponentProps<typeof MarketplacesView>>(() => import('./Marketplaces'), 'Marketplaces');
/** A tab another view asked for; the token makes a repeated request new. */
export interface AskedTab {
  tab: 'publish-readiness';
  token: number;
}

const MarketplaceAccountsContext = createContext<MarketplaceAccountsState | null>(null);
const AskedTabContext = createContext<AskedTab | null>(null);

export function MarketplacesStore({ children }: { children: ReactNode }) {
  const accounts = useMarketplaceAccounts(useMarketplaceList());
  const [askedTab, setAskedTab] = useState<AskedTab | null>(null);
  useLinks().provide({
    refreshMarketplaceAccounts: accounts.refreshMarketplaceAccounts,
    resetMarketplaceAccountForm: accounts.resetMarketplaceAccountForm,
    openMarketplaceTab: (tab) => setAskedTab((previous) => ({ tab, token: (previous?.token ?? 0) + 1 })),
  });
  return (
    <MarketplaceAccountsContext.Provider value={accounts}>
      <AskedTabContext.Provider value={askedTab}>
        <AccountListProvider value={accounts.marketplaceAccounts}>{children}</AccountListProvider>
      </AskedTabContext.Provider>
    </MarketplaceAccountsContext.Provider>
  );
}

interface RouteProps {
  profileName: string | null;
  profileCode: string | null;
  /** Changes when another profile's database comes into use. */
  profileScopeKey: string;
}

export function MarketplacesRoute({ profileName, profileCode, profileScopeKey }: RouteProps) {
  const accounts = useContext(MarketplaceAccountsContext);
  const marketplaces = useMarketplaceList();
  const askedTab = useContext(AskedTabContext);
  if (!accounts) throw new Error('Pazaryeri hesapları kurulmadı.');
  return (
    <Marketplaces
      key={profileScopeKey}
      accounts={accounts}
      marketplaces={marketplaces}
      profileName={profileName}
      profileCode={profileCode}
      askedTab={askedTab}
    />
  );
}
