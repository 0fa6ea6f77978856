// How the readiness tab's parts lead a seller to a fix: a fix to follow, or a problem text
// of a product that names its own fix.

import type { ProductReadinessRow } from '../../../api/readiness';
import type { ReadinessFix } from './readinessText';

export interface ReadinessFollow {
  /** Follows a fix, its message shown in the tab. */
  fix: (fix: ReadinessFix) => void;
  /** Follows the fix a product's problem text names. */
  text: (text: string, item: Pick<ProductReadinessRow, 'product_id' | 'brand' | 'category_path'>) => void;
}
