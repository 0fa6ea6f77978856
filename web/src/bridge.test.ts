import { describe, expect, it } from 'vitest';
import { createBridge, errorText, readAnswer } from './bridge';

interface Call {
  url: string;
  init: RequestInit;
}

function fakeFetch(answer: { status?: number; body: unknown } | Error) {
  const calls: Call[] = [];
  const impl = (async (url: string, init: RequestInit) => {
    calls.push({ url, init });
    if (answer instanceof Error) throw answer;
    const text = typeof answer.body === 'string' ? answer.body : JSON.stringify(answer.body);
    return new Response(text, { status: answer.status ?? 200, headers: { 'Content-Type': 'application/json' } });
  }) as unknown as typeof fetch;
  return { impl, calls };
}

const browserPage = { protocol: 'http:', origin: 'http://127.0.0.1:4567', search: '?token=abc123' };
const windowPage = { protocol: 'velmora:', origin: 'null', search: '' };

describe('invoke', () => {
  it('posts the arguments to the page origin with the token header in a browser', async () => {
    const fetch = fakeFetch({ body: { ok: true, value: { engine: 'sqlite' } } });
    const bridge = createBridge(browserPage, fetch.impl, null, null);
    await expect(bridge.invoke('database_status', { request: { a: 1 } })).resolves.toEqual({ engine: 'sqlite' });
    expect(fetch.calls).toHaveLength(1);
    const [call] = fetch.calls;
    expect(call!.url).toBe('http://127.0.0.1:4567/ipc/database_status');
    expect(call!.init.method).toBe('POST');
    expect(call!.init.body).toBe('{"request":{"a":1}}');
    expect((call!.init.headers as Record<string, string>)['X-Velmora-Token']).toBe('abc123');
  });

  it('calls the custom scheme without a token in the window', async () => {
    const fetch = fakeFetch({ body: { ok: true, value: null } });
    const bridge = createBridge(windowPage, fetch.impl, null, null);
    await expect(bridge.invoke('list_profiles')).resolves.toBeNull();
    expect(fetch.calls[0]!.url).toBe('velmora://localhost/ipc/list_profiles');
    expect(fetch.calls[0]!.init.body).toBe('{}');
    expect((fetch.calls[0]!.init.headers as Record<string, string>)['X-Velmora-Token']).toBeUndefined();
  });

  it('rejects with the error text unchanged', async () => {
    for (const error of ['Profil adı zorunlu.', '', 'missing field `name`']) {
      const bridge = createBridge(browserPage, fakeFetch({ body: { ok: false, error } }).impl, null, null);
      await expect(bridge.invoke('create_profile')).rejects.toBe(error);
    }
  });

  it.each([
    [{ status: 403, body: 'forbidden' }, 'Komut yanıtı okunamadı: HTTP 403'],
    [{ body: '<html>' }, /^Komut yanıtı okunamadı: /],
    [{ body: { value: 1 } }, 'Komut yanıtı okunamadı: beklenmeyen yanıt biçimi.'],
    [{ body: { ok: false } }, 'Komut yanıtı okunamadı: beklenmeyen yanıt biçimi.'],
    [new Error('connection refused'), 'Komut gönderilemedi: connection refused'],
  ])('turns a broken answer into a Turkish text (%#)', async (answer, text) => {
    const bridge = createBridge(browserPage, fakeFetch(answer).impl, null, null);
    const outcome = bridge.invoke('database_status').then(
      () => 'resolved',
      (error: unknown) => errorText(error),
    );
    if (typeof text === 'string') await expect(outcome).resolves.toBe(text);
    else await expect(outcome).resolves.toMatch(text);
  });

  it('reads answer envelopes', () => {
    expect(readAnswer({ ok: true, value: [1] })).toEqual([1]);
    expect(readAnswer({ ok: true })).toBeNull();
    expect(() => readAnswer({ ok: false, error: 'x' })).toThrow();
  });
});

class FakeEventSource extends EventTarget {
  closed = false;
  constructor(readonly url: string) {
    super();
  }
  close() {
    this.closed = true;
  }
  push(name: string, data: string) {
    this.dispatchEvent(new MessageEvent(name, { data }));
  }
}

describe('listen', () => {
  it('reads named Server-Sent Events from /events with the token and closes when the last ends', async () => {
    const sources: FakeEventSource[] = [];
    const factory = (url: string) => {
      const source = new FakeEventSource(url);
      sources.push(source);
      return source as unknown as EventSource;
    };
    const bridge = createBridge(browserPage, fakeFetch({ body: {} }).impl, factory, null);
    const orders: unknown[] = [];
    const published: unknown[] = [];
    const stopOrders = await bridge.listen('marketplace-orders-import-progress', (p) => orders.push(p));
    const stopPublished = await bridge.listen('published-products-import-progress', (p) => published.push(p));
    expect(sources).toHaveLength(1);
    expect(sources[0]!.url).toBe('http://127.0.0.1:4567/events?token=abc123');

    sources[0]!.push('marketplace-orders-import-progress', '{"phase":"fetch","current":1,"total":2}');
    sources[0]!.push('published-products-import-progress', 'not json');
    expect(orders).toEqual([{ phase: 'fetch', current: 1, total: 2 }]);
    expect(published).toEqual([]);

    stopOrders();
    expect(sources[0]!.closed).toBe(false);
    stopPublished();
    expect(sources[0]!.closed).toBe(true);
  });

  it('takes window events from the shell in the window', async () => {
    const target = new EventTarget();
    const bridge = createBridge(windowPage, fakeFetch({ body: {} }).impl, null, target);
    const seen: unknown[] = [];
    const stop = await bridge.listen('published-products-import-progress', (p) => seen.push(p));
    const send = (event: string, payload: unknown) =>
      target.dispatchEvent(new CustomEvent('velmora-event', { detail: { event, payload } }));
    send('published-products-import-progress', { phase: 'a' });
    send('marketplace-orders-import-progress', { phase: 'b' });
    stop();
    send('published-products-import-progress', { phase: 'c' });
    expect(seen).toEqual([{ phase: 'a' }]);
  });

  it('has no event channel in a browser page without a token', async () => {
    const bridge = createBridge({ ...browserPage, search: '' }, fakeFetch({ body: {} }).impl, () => {
      throw new Error('must not open');
    }, null);
    expect(bridge.hasBridge()).toBe(false);
    await expect(bridge.listen('x', () => undefined)).rejects.toBe('Olay kanalı bulunamadı.');
  });
});
