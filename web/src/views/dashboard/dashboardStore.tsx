// The dashboard's route: it holds no state of its own and reads the lists the other
// stores keep (products, XML sources, accounts, jobs) through the frame. For a profile
// that may not open the XML sources view, the job panel follows the dashboard.

import { useJobsStore } from '../../components/jobs/JobsStore';
import { useJobCounts } from '../../components/jobs/useJobCounts';
import {
  useAccountList,
  useProductList,
  useSourceList,
  useViewPlace,
} from '../../frame/links';
import { jobPanelView, type FocusRequest } from '../../frame/navigation';
import { Dashboard, type DashboardProps } from './Dashboard';
import { DashboardJobs } from './DashboardJobs';
import { useFailedPublications } from './useFailedPublications';
import { useProductPool } from './useProductPool';

type RouteProps = Pick<DashboardProps, 'databaseStatus' | 'profileOverview' | 'onNavigateFocus'> & {
  /** The dashboard's last request for its job panel; it stands until the next one. */
  jobsFocus?: FocusRequest | null;
};

export function DashboardRoute({ databaseStatus, profileOverview, onNavigateFocus, jobsFocus = null }: RouteProps) {
  const jobs = useJobsStore();
  const place = useViewPlace();
  const failedPublications = useFailedPublications(jobs.jobs);
  const jobCounts = useJobCounts(jobs.jobs);
  const pool = useProductPool(jobs.jobs, useProductList());
  return (
    <>
      <Dashboard
        databaseStatus={databaseStatus}
        profileOverview={profileOverview}
        productPool={pool.totals}
        productsCountError={pool.error}
        onRetryCount={pool.retry}
        xmlSources={useSourceList()}
        marketplaceAccounts={useAccountList()}
        jobs={jobs.jobs}
        jobCounts={jobCounts}
        failedPublications={failedPublications.counts}
        onNavigate={place.navigate}
        onNavigateFocus={onNavigateFocus}
      />
      {jobPanelView(place.isCatalogReadOnly) === 'dashboard' && <DashboardJobs jobs={jobs} focus={jobsFocus} />}
    </>
  );
}
