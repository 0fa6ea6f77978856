// What a card says of a product that waits for Trendyol's word: waiting, listed in neither
// of Trendyol's filters since its send, or left without a word for the whole wait.

import type { MarketplacePublicationCell } from '../../api/listings';
import { formatDateTime } from '../../format';

type ApprovalCell = Pick<MarketplacePublicationCell, 'approval_not_listed_at' | 'approval_unanswered_since'>;

/** The word beside a waiting product: "Listelenmedi" with its send's date, else "Onay bekliyor". */
export function approvalWaitText(cell: ApprovalCell): string {
  if (cell.approval_not_listed_at !== null) return `Listelenmedi · ${formatDateTime(cell.approval_not_listed_at)}`;
  return 'Onay bekliyor';
}

/** The card's note once the reads stopped without Trendyol's word; null while they go on. */
export function approvalUnansweredText(cell: ApprovalCell): string | null {
  if (cell.approval_unanswered_since === null) return null;
  return `Trendyol ${formatDateTime(cell.approval_unanswered_since)} tarihli gönderimden beri yanıt vermedi.`;
}
