// The marketplace accounts' store: the account list, the account form and its message
// outlive the view. The view's own state starts afresh for every profile.

import { createContext, useContext, type ReactNode, type ComponentProps } from 'react';
import { AccountListProvider, useLinks, useMarketplaceList } from '../../frame/links';
import type { Marketplaces as MarketplacesView } from './Marketplaces';
import { lazyView } from '../../components/lazyView';
import { useMarketplaceAccounts, type MarketplaceAccountsState } from './useMarketplaceAccounts';


const Marketplaces = lazyView<ComponentProps<typeof MarketplacesView>>(() => import('./Marketplaces'), 'Marketplaces');
const MarketplaceAccountsContext = createContext<MarketplaceAccountsState | null>(null);

export function MarketplacesStore({ children }: { children: ReactNode }) {
  const accounts = useMarketplaceAccounts(useMarketplaceList());
  useLinks().provide({
    refreshMarketplaceAccounts: accounts.refreshMarketplaceAccounts,
    resetMarketplaceAccountForm: accounts.resetMarketplaceAccountForm,
  });
  return (
    <MarketplaceAccountsContext.Provider value={accounts}>
      <AccountListProvider value={accounts.marketplaceAccounts}>{children}</AccountListProvider>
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
  if (!accounts) throw new Error('Pazaryeri hesapları kurulmadı.');
  return (
    <Marketplaces
      key={profileScopeKey}
      accounts={accounts}
      marketplaces={marketplaces}
      profileName={profileName}
      profileCode={profileCode}
    />
  );
}
