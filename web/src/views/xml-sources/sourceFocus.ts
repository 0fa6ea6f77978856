// What the XML sources view does with a focus request of the dashboard: which card's
// detail panel opens, which cards and section are marked, which section scrolls into
// view and, for the job queue, which job filters are set.

import type { FocusRequest } from '../../frame/navigation';
import { dashboardJobFilters, type JobFilters } from '../../components/jobs/jobPanel';
import type { JobRow } from '../../api/jobs';
import type { XmlSourceRow } from '../../api/xmlSources';

/** Delay before the focused section scrolls into view, so that it has been laid out. */
export const FOCUS_SCROLL_DELAY_MS = 80;

/** The targets that focus the saved-source panel. */
const SOURCE_PANEL_TARGETS = new Set(['xml_catalog_pending', 'xml_ready_import', 'xml_sources']);

export type FocusSection = 'sources' | 'jobs';

export interface SourcesFocusPlan {
  /** The section that is marked and scrolled into view, or null for an unknown target. */
  section: FocusSection | null;
  /** The card whose detail panel opens; null leaves the open panel as it is. */
  openSourceId: number | null;
  /** The job panel's filters to set, for the job queue only. */
  jobFilters: JobFilters | null;
}

/** Whether a card answers the request: it carries the focus mark. */
export function isFocusCard(target: string | null | undefined, source: XmlSourceRow): boolean {
  if (target === 'xml_catalog_pending') return source.catalog_pending_count > 0;
  if (target === 'xml_ready_import') {
    return source.is_active === 1 && source.product_count === 0 && source.catalog_pending_count === 0;
  }
  return false;
}

/** The section a request marks, without looking at the lists. */
export function focusSection(target: string | null | undefined): FocusSection | null {
  if (target === 'jobs') return 'jobs';
  return target && SOURCE_PANEL_TARGETS.has(target) ? 'sources' : null;
}

/** What the view does with a request, over the listed sources and the loaded jobs. */
export function sourcesFocusPlan(
  focus: FocusRequest | null,
  listed: readonly XmlSourceRow[],
  jobs: readonly JobRow[],
): SourcesFocusPlan {
  const section = focusSection(focus?.target);
  if (section === 'jobs') return { section, openSourceId: null, jobFilters: dashboardJobFilters(jobs) };
  const card = section ? listed.find((source) => isFocusCard(focus?.target, source)) : undefined;
  return { section, openSourceId: card?.id ?? null, jobFilters: null };
}
