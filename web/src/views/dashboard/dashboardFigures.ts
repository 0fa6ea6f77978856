// The figures the dashboard counts over the lists the frame holds, at each display.

import { isListedXmlSource } from '../../components/listedSources';
import type { ProductPoolTotals } from '../../api/products';
import { isRefusedJob } from '../../components/jobs/jobLabels';

/** The fields of each list that the dashboard reads. */
export interface DashboardInputs {
  /** The whole pool of the profile (not the pool view's filtered list); null until counted. */
  productPool: ProductPoolTotals | null;
  xmlSources: readonly {
    source_type: string;
    source_url: string | null;
    file_path: string | null;
    is_active: number;
    product_count: number;
    pending_price_stock_changes: number;
    queued_price_stock_changes: number;
    failed_price_stock_changes: number;
    catalog_pending_count: number;
    active_import_job_count: number;
    /** The status of the source's last import run ("running" while one goes on). */
    last_import_status?: string | null;
  }[];
  marketplaceAccounts: readonly {
    marketplace_code: string;
    is_active: number;
    credentials_encrypted: string | null;
    key_refused_at?: string | null;
  }[];
  jobs: readonly { status: string; failed_item_count?: number | null; job_type?: string }[];
  /** The whole queue's counts (the job list holds the newest jobs only); null until counted. */
  jobCounts?: { pending: number; running: number; failed: number } | null;
  /** Publications refused at their last send or rejected after it, null until counted. */
  failedPublications?: { failed_count: number; partial_count: number; rejected_count?: number } | null;
  /** Why the product list or its totals could not be read. */
  productsCountError?: string | null;
}

export interface DashboardFigures {
  /** False while the pool is being counted: the product figures are then unknown. */
  productsCounted: boolean;
  /** The products could not be counted: the figures stay unknown until a retry. */
  productsCountFailed: boolean;
  /** Counted, and the pool holds no product. */
  productPoolEmpty: boolean;
  productCount: number;
  activeProductCount: number;
  variantCount: number;
  stockTotal: number;
  /** Variants whose stock is unknown; the stock total does not count them. */
  unknownStockVariantCount: number;
  activeSourceCount: number;
  xmlProductCount: number;
  priceStockChangeCount: number;
  connectedMarketplaceCount: number;
  trendyolConnectionCount: number;
  /** Connected marketplaces whose key the marketplace refused at its last word on it. */
  refusedKeyCount: number;
  waitingJobCount: number;
  failedJobCount: number;
  runningJobCount: number;
  catalogPendingSourceCount: number;
  failedPriceStockSourceCount: number;
  /** Publications refused in whole or in part at their last send. */
  failedPublicationCount: number;
  readyToImportSourceCount: number;
  criticalCount: number;
  waitingCount: number;
  activeWorkCount: number;
}

/** The marker of an account whose usable credentials are stored for it. */
const STORED_CREDENTIALS = 'local-db';

const countWhere = <T>(rows: readonly T[], test: (row: T) => boolean) => rows.filter(test).length;
const sumOf = <T>(rows: readonly T[], value: (row: T) => number) => rows.reduce((sum, row) => sum + (value(row) || 0), 0);

export function dashboardFigures({
  productPool,
  xmlSources: allSources,
  marketplaceAccounts,
  jobs,
  jobCounts = null,
  failedPublications = null,
  productsCountError = null,
}: DashboardInputs): DashboardFigures {
  // The figures count the sources the XML sources view lists (not the manual source).
  const xmlSources = allSources.filter(isListedXmlSource);
  const connectedAccounts = marketplaceAccounts.filter(
    (account) => account.is_active === 1 && account.credentials_encrypted === STORED_CREDENTIALS,
  );
  const connectedCodes = new Set(connectedAccounts.map((account) => account.marketplace_code));
  const refusedCodes = new Set(
    connectedAccounts.filter((account) => account.key_refused_at).map((account) => account.marketplace_code),
  );
  // The queue's own counts; the loaded jobs' until they are counted.
  const queue = jobCounts ?? {
    failed: countWhere(jobs, (job) => job.status === 'failed' || isRefusedJob(job)),
    running: countWhere(jobs, (job) => job.status === 'running'),
    pending: countWhere(jobs, (job) => job.status === 'pending'),
  };
  const failedJobCount = queue.failed;
  const runningJobCount = queue.running;
  const waitingJobCount = queue.pending + queue.running;
  // An import started from the form is no job: its run (kept by the native side, and read
  // again after the window reloads) is active work too, once, beside an import job's.
  const runningImportJobCount = countWhere(jobs, (job) => job.status === 'running' && job.job_type === 'import_xml');
  const runningImportCount = countWhere(xmlSources, (s) => s.last_import_status === 'running');
  const priceStockChangeCount = sumOf(
    xmlSources,
    (s) => s.pending_price_stock_changes + s.queued_price_stock_changes + s.failed_price_stock_changes,
  );
  const catalogPendingSourceCount = countWhere(xmlSources, (s) => s.catalog_pending_count > 0);
  const failedPriceStockSourceCount = countWhere(xmlSources, (s) => s.failed_price_stock_changes > 0);
  const failedPublicationCount = failedPublications
    ? failedPublications.failed_count + failedPublications.partial_count + (failedPublications.rejected_count ?? 0)
    : 0;
  return {
    productsCounted: productPool !== null && productsCountError === null,
    productsCountFailed: productsCountError !== null,
    productPoolEmpty: productPool !== null && productsCountError === null && productPool.product_count === 0,
    productCount: productPool?.product_count ?? 0,
    activeProductCount: productPool?.active_product_count ?? 0,
    variantCount: productPool?.variant_count ?? 0,
    stockTotal: productPool?.stock_total ?? 0,
    unknownStockVariantCount: productPool?.unknown_stock_variant_count ?? 0,
    activeSourceCount: countWhere(xmlSources, (s) => s.is_active === 1),
    xmlProductCount: sumOf(xmlSources, (s) => s.product_count),
    priceStockChangeCount,
    connectedMarketplaceCount: connectedCodes.size,
    trendyolConnectionCount: connectedCodes.has('trendyol') ? 1 : 0,
    refusedKeyCount: refusedCodes.size,
    waitingJobCount,
    failedJobCount,
    runningJobCount,
    catalogPendingSourceCount,
    failedPriceStockSourceCount,
    failedPublicationCount,
    readyToImportSourceCount: countWhere(
      xmlSources,
      (s) => s.is_active === 1 && s.product_count === 0 && s.catalog_pending_count === 0,
    ),
    criticalCount: failedJobCount + failedPriceStockSourceCount + catalogPendingSourceCount + failedPublicationCount,
    waitingCount: waitingJobCount + priceStockChangeCount,
    // Work that runs now: a pending import (a retry waiting its turn) is waiting, not active.
    activeWorkCount: runningJobCount + Math.max(0, runningImportCount - runningImportJobCount),
  };
}
