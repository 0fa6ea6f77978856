// Opens the screen that fixes a problem, for the readiness and the publish logs tabs: the
// catalogue mapping prepared for the closest source value, the product's edit dialog, or
// the Trendyol defaults.

import type { LinkBoard } from '../../../frame/links';
import type { ViewKey } from '../../../frame/navigation';
import type { ReadinessFix } from './readinessText';

export function followFix(
  fix: ReadinessFix,
  links: LinkBoard,
  navigate: (view: ViewKey) => void,
  openDefaults?: () => void,
): void {
  switch (fix.kind) {
    case 'catalog':
      links.call.focusCatalogMapping(fix.focus, fix.sourceValue ?? '');
      navigate('catalog');
      return;
    case 'product':
      links.call.openProductForEdit(fix.productId);
      navigate('products');
      return;
    case 'defaults':
      openDefaults?.();
      return;
  }
}
