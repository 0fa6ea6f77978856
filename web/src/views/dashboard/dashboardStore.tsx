// The dashboard's route: it holds no state of its own and reads the lists the other
// stores keep (products, XML sources, accounts, jobs) through the frame.

import { useJobsStore } from '../../components/jobs/JobsStore';
import { useAccountList, useProductList, useSourceList, useViewPlace } from '../../frame/links';
import { Dashboard, type DashboardProps } from './Dashboard';

type RouteProps = Pick<DashboardProps, 'databaseStatus' | 'profileOverview' | 'onNavigateFocus'>;

export function DashboardRoute({ databaseStatus, profileOverview, onNavigateFocus }: RouteProps) {
  const { jobs } = useJobsStore();
  const place = useViewPlace();
  return (
    <Dashboard
      databaseStatus={databaseStatus}
      profileOverview={profileOverview}
      products={useProductList()}
      xmlSources={useSourceList()}
      marketplaceAccounts={useAccountList()}
      jobs={jobs}
      onNavigate={place.navigate}
      onNavigateFocus={onNavigateFocus}
    />
  );
}
