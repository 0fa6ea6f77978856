import { describe, expect, it } from 'vitest';
import { createLinkBoard } from './links';

describe('link board', () => {
  it('answers an unfilled link harmlessly: reloads resolve, checks say no, requests do nothing', async () => {
    const { call } = createLinkBoard();
    await expect(call.refreshProducts()).resolves.toBeUndefined();
    await expect(call.refreshJobs()).resolves.toBeUndefined();
    expect(call.isPriceStockReportShown()).toBe(false);
    expect(call.setSourcesMessage('x')).toBeUndefined();
  });

  it('reaches the handler of the moment through a caller of fixed identity', () => {
    const board = createLinkBoard();
    const caller = board.call.setSourcesMessage;
    const seen: string[] = [];
    board.provide({ setSourcesMessage: (text) => seen.push(`a:${text}`) });
    caller('1');
    board.provide({ setSourcesMessage: (text) => seen.push(`b:${text}`) });
    caller('2');
    expect(board.call.setSourcesMessage).toBe(caller);
    expect(seen).toEqual(['a:1', 'b:2']);
  });

  it('keeps the handlers of one store when another fills its own', () => {
    const board = createLinkBoard();
    board.provide({ isPriceStockReportShown: () => true });
    board.provide({ refreshChanges: () => Promise.resolve() });
    expect(board.call.isPriceStockReportShown()).toBe(true);
  });
});
