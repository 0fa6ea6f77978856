// The one door to the native side: command calls and event subscriptions.
//
// Two transports carry the same protocol. In the window the page is served from
// velmora://localhost and calls go there; the shell delivers events by dispatching
// a `velmora-event` CustomEvent with detail {event, payload} on the window. In a
// browser (the test server) calls go to the page's own origin with the token of the
// page's URL in the X-Velmora-Token header, and events arrive as Server-Sent Events
// from /events?token=, each named by its event.
//
// Every call is POST <base>/ipc/<command> with the JSON argument object as body; the
// answer is {"ok":true,"value":...} or {"ok":false,"error":"..."}.

/** What the bridge needs to know of the page's address. */
export interface PageLocation {
  protocol: string;
  origin: string;
  search: string;
}

/** A subscription's end. */
export type Unlisten = () => void;

type EventSourceFactory = (url: string) => EventSource;

interface Transport {
  kind: 'window' | 'browser';
  base: string;
  token: string | null;
}

const WINDOW_EVENT = 'velmora-event';

function transportOf(location: PageLocation): Transport {
  if (location.protocol === 'velmora:') return { kind: 'window', base: 'velmora://localhost', token: null };
  const token = new URLSearchParams(location.search).get('token');
  return { kind: 'browser', base: location.origin, token: token === '' ? null : token };
}

function describe(error: unknown): string {
  if (error instanceof Error) return error.message;
  return String(error);
}

/** The text of a rejected call, as the views show it. */
export function errorText(error: unknown): string {
  return typeof error === 'string' ? error : describe(error);
}

/** Reads one answer envelope; resolves with its value or throws its error text. */
export function readAnswer(body: unknown): unknown {
  if (typeof body === 'object' && body !== null && 'ok' in body) {
    const envelope = body as { ok: unknown; value?: unknown; error?: unknown };
    if (envelope.ok === true) return envelope.value ?? null;
    if (envelope.ok === false && typeof envelope.error === 'string') throw envelope.error;
  }
  throw 'Komut yanıtı okunamadı: beklenmeyen yanıt biçimi.';
}

/** A bridge bound to one page address, fetch and event source (injectable for tests). */
export function createBridge(
  location: PageLocation,
  fetchImpl: typeof fetch,
  eventSourceFactory: EventSourceFactory | null,
  eventTarget: EventTarget | null,
) {
  const transport = transportOf(location);
  let source: EventSource | null = null;
  let sourceListeners = 0;

  /** Calls a command; resolves with its value or rejects with its error text unchanged. */
  async function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
    const headers: Record<string, string> = { 'Content-Type': 'application/json' };
    if (transport.token) headers['X-Velmora-Token'] = transport.token;
    let response: Response;
    try {
      response = await fetchImpl(`${transport.base}/ipc/${encodeURIComponent(command)}`, {
        method: 'POST',
        headers,
        body: JSON.stringify(args),
      });
    } catch (error) {
      throw `Komut gönderilemedi: ${describe(error)}`;
    }
    if (response.status !== 200) throw `Komut yanıtı okunamadı: HTTP ${response.status}`;
    let body: unknown;
    try {
      body = await response.json();
    } catch (error) {
      throw `Komut yanıtı okunamadı: ${describe(error)}`;
    }
    return readAnswer(body) as T;
  }

  /** True when the page can reach the native side's events. */
  function hasBridge(): boolean {
    return transport.kind === 'window' ? eventTarget !== null : transport.token !== null && eventSourceFactory !== null;
  }

  /** Subscribes to a named event; each payload goes to the handler. */
  async function listen<T = unknown>(event: string, handler: (payload: T) => void): Promise<Unlisten> {
    if (!hasBridge()) throw 'Olay kanalı bulunamadı.';
    if (transport.kind === 'window') {
      const onEvent = (raw: Event) => {
        const detail = (raw as CustomEvent<{ event?: string; payload?: T }>).detail;
        if (detail && detail.event === event) handler(detail.payload as T);
      };
      eventTarget!.addEventListener(WINDOW_EVENT, onEvent);
      return () => eventTarget!.removeEventListener(WINDOW_EVENT, onEvent);
    }
    if (source === null) {
      source = eventSourceFactory!(`${transport.base}/events?token=${encodeURIComponent(transport.token!)}`);
    }
    const current = source;
    const onMessage = (message: MessageEvent) => {
      try {
        handler(JSON.parse(message.data as string) as T);
      } catch {
        // A payload that is not JSON is dropped; the views keep their last state.
      }
    };
    current.addEventListener(event, onMessage as EventListener);
    sourceListeners += 1;
    let ended = false;
    return () => {
      if (ended) return;
      ended = true;
      current.removeEventListener(event, onMessage as EventListener);
      sourceListeners -= 1;
      if (sourceListeners === 0 && source === current) {
        current.close();
        source = null;
      }
    };
  }

  return { invoke, listen, hasBridge };
}

const pageBridge = createBridge(
  typeof window === 'undefined' ? { protocol: 'http:', origin: '', search: '' } : window.location,
  (input, init) => fetch(input, init),
  typeof EventSource === 'undefined' ? null : (url) => new EventSource(url),
  typeof window === 'undefined' ? null : window,
);

/** Calls a command of the native side. */
export const invoke = pageBridge.invoke;
/** Subscribes to an event of the native side. */
export const listen = pageBridge.listen;
/** True when the page can reach the native side's events. */
export const hasBridge = pageBridge.hasBridge;
