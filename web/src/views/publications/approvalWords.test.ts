import { describe, expect, it } from 'vitest';
import { formatDateTime } from '../../format';
import { approvalUnansweredText, approvalWaitText } from './approvalWords';

describe('the words of a product waiting for Trendyol', () => {
  const sent = '2026-03-01T10:00:30+00:00';
  it.each([
    [{ approval_not_listed_at: null, approval_unanswered_since: null }, 'Onay bekliyor', null],
    [{ approval_not_listed_at: sent, approval_unanswered_since: null }, `Listelenmedi · ${formatDateTime(sent)}`, null],
    [
      { approval_not_listed_at: null, approval_unanswered_since: sent },
      'Onay bekliyor',
      `Trendyol ${formatDateTime(sent)} tarihli gönderimden beri yanıt vermedi.`,
    ],
  ])('%o', (cell, wait, unanswered) => {
    expect(approvalWaitText(cell)).toBe(wait);
    expect(approvalUnansweredText(cell)).toBe(unanswered);
  });
});
