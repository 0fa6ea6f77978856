// The "Gönderim Hazırlığı" tab of the Trendyol management: the product pool checked page by
// page against the publishing rules, counters per problem kind, filters, each product's
// problems with a button that leads to their fix, the payload preview, and queueing ready
// products one by one or in bulk.

import { useLinks, useSourceValueLists, useViewPlace } from '../../../frame/links';
import { followFix } from './followFix';
import { ReadinessBulkBar, ReadinessBulkResult } from './ReadinessBulk';
import type { ReadinessFollow } from './readinessFollow';
import {
  ReadinessCounts,
  ReadinessHead,
  ReadinessList,
  ReadinessMessageLine,
  ReadinessPager,
  ReadinessPreview,
} from './ReadinessParts';
import { READINESS_TAB_WORDING, readinessFix } from './readinessText';
import { useReadiness } from './useReadiness';
import './readiness.css';

export interface ReadinessTabProps {
  /** The Trendyol account's marketplace id, else the Trendyol marketplace's id. */
  marketplaceId: number | null;
  /** Whether the Trendyol account is verified; the tab works only then. */
  verified: boolean;
  /** Whether the tab is on screen (it loads once by itself when shown). */
  visible?: boolean;
  /** Opens the Trendyol defaults of the management. */
  openDefaults?: () => void;
}

export function ReadinessTab({ marketplaceId, verified, visible = true, openDefaults }: ReadinessTabProps) {
  const links = useLinks();
  const place = useViewPlace();
  const sources = useSourceValueLists();
  const state = useReadiness(verified ? marketplaceId : null, visible && verified, links.call.refreshJobs);

  if (!verified) {
    return (
      <section className="readiness-tab" aria-label="Gönderim Hazırlığı">
        <p className="muted-note">Gönderim hazırlığı, Trendyol hesabı doğrulandığında açılır.</p>
      </section>
    );
  }

  const fix: ReadinessFollow['fix'] = (found) => {
    state.setMessage({ text: found.message, danger: false });
    followFix(found, links, place.navigate, openDefaults);
  };
  const follow: ReadinessFollow = {
    fix,
    text: (text, item) =>
      fix(
        readinessFix(
          text,
          { productId: item.product_id, brand: item.brand, categoryPath: item.category_path },
          READINESS_TAB_WORDING,
          sources,
        ),
      ),
  };
  const items = state.summary?.items ?? [];

  return (
    <section className="readiness-tab" aria-labelledby="readiness-title" data-testid="readiness-tab">
      <ReadinessHead state={state} />
      <ReadinessMessageLine state={state} />
      <ReadinessCounts state={state} />
      <ReadinessBulkBar items={items} state={state} />
      <ReadinessBulkResult items={items} state={state} follow={follow} />
      <ReadinessPreview state={state} />
      <ReadinessList state={state} follow={follow} />
      <ReadinessPager state={state} />
    </section>
  );
}
