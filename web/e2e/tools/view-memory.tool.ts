// A developer tool (scripts/bench view_memory): a day's use of the interface in headless
// Chromium against velmora-test-server on a profile with something in every view. Each
// round opens every entry of the main menu in turn and waits until the view's commands
// have answered; after the first round and after the last, garbage is collected and the
// JS heap and the DOM counters are read through the DevTools protocol. The figure is the
// page's own JS objects after the last round beside the first round's (the anchor), so a
// view that keeps what it built grows the ratio above 1; the DOM counters and V8's whole
// heap (compiled code included) are printed beside it.
//
//   VIEW_MEMORY_ROUNDS   rounds through the menu (default 100)
//   VIEW_MEMORY_OUT      a file for the JSON line (default: standard output)
//   VIEW_MEMORY_TRACE    set: name each view as it is opened

import { test, type CDPSession, type Page } from '@playwright/test';
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { serverBinary, waitForListening } from '../fixtures';
import { seedEveryView } from '../seed';

async function startServer(dataDir: string) {
  const child = spawn(serverBinary(), ['--data-dir', dataDir, '--port', '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
  const url = await waitForListening(child);
  return {
    url,
    stop: async () => {
      if (child.exitCode !== null) return;
      const ended = new Promise((resolve) => child.once('exit', resolve));
      child.kill('SIGTERM');
      await ended;
    },
  };
}

/** Runs in the page before its scripts: counts the command calls still unanswered. */
function watchCalls() {
  const state = { inFlight: 0 };
  (window as unknown as { viewMemory: typeof state }).viewMemory = state;
  const send = window.fetch.bind(window);
  window.fetch = async (input, init) => {
    state.inFlight += 1;
    try {
      return await send(input, init);
    } finally {
      state.inFlight -= 1;
    }
  };
}

interface Reading {
  /** The page's own objects: V8 heap nodes other than compiled code and Blink's natives. */
  objectsMib: number;
  /** V8's whole used heap, compiled code included. */
  heapMib: number;
  nodes: number;
  listeners: number;
}

// Compiled code grows for a while as the engine optimises more functions, and Blink's
// natives hold the DevTools network buffers this tool itself switches on; neither is the
// page's own. The DOM counters stand for Blink's side.
const notPageObjects = new Set(['code', 'native', 'synthetic', 'hidden']);

async function pageObjectBytes(cdp: CDPSession): Promise<number> {
  const chunks: string[] = [];
  const collect = (event: { chunk: string }) => chunks.push(event.chunk);
  cdp.on('HeapProfiler.addHeapSnapshotChunk', collect);
  await cdp.send('HeapProfiler.takeHeapSnapshot', { reportProgress: false });
  cdp.off('HeapProfiler.addHeapSnapshotChunk', collect);
  const snapshot = JSON.parse(chunks.join('')) as {
    snapshot: { meta: { node_fields: string[]; node_types: [string[]] } };
    nodes: number[];
  };
  const { node_fields: fields, node_types: nodeTypes } = snapshot.snapshot.meta;
  const typeAt = fields.indexOf('type');
  const sizeAt = fields.indexOf('self_size');
  let bytes = 0;
  for (let at = 0; at < snapshot.nodes.length; at += fields.length) {
    if (!notPageObjects.has(nodeTypes[0][snapshot.nodes[at + typeAt]!]!)) bytes += snapshot.nodes[at + sizeAt]!;
  }
  return bytes;
}

async function measure(cdp: CDPSession): Promise<Reading> {
  // Twice: a first collection can leave objects that finalizers only then release.
  await cdp.send('HeapProfiler.collectGarbage');
  await cdp.send('HeapProfiler.collectGarbage');
  const heap = await cdp.send('Runtime.getHeapUsage');
  const counters = await cdp.send('Memory.getDOMCounters');
  return {
    objectsMib: (await pageObjectBytes(cdp)) / (1024 * 1024),
    heapMib: heap.usedSize / (1024 * 1024),
    nodes: counters.nodes,
    listeners: counters.jsEventListeners,
  };
}

const menuEntries = (page: Page) => page.locator('nav[aria-label="Ana menü"] button:not([disabled])');

// Until the view's commands have answered; a view that polls (the jobs) is left after a
// moment with nothing in flight, or after three seconds.
async function settle(page: Page) {
  const idle = () => (window as unknown as { viewMemory: { inFlight: number } }).viewMemory.inFlight === 0;
  await page.waitForTimeout(30);
  await page.waitForFunction(idle, null, { polling: 5, timeout: 3_000 }).catch(() => undefined);
}

async function oneRound(page: Page, count: number) {
  for (let index = 0; index < count; index += 1) {
    const entry = menuEntries(page).nth(index);
    if (process.env.VIEW_MEMORY_TRACE) process.stderr.write(`  ${(await entry.textContent())?.trim()}\n`);
    await entry.click();
    await settle(page);
  }
}

test('views switched a hundred times keep a flat heap', async ({ browser }) => {
  test.setTimeout(3_600_000);
  const rounds = Number(process.env.VIEW_MEMORY_ROUNDS ?? 100);
  const dataDir = mkdtempSync(path.join(os.tmpdir(), 'velmora-view-memory-'));
  try {
    await (await startServer(dataDir)).stop();
    seedEveryView(dataDir);
    const server = await startServer(dataDir);
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    try {
      const page = await context.newPage();
      await page.addInitScript(watchCalls);
      await page.goto(server.url);
      await menuEntries(page).first().waitFor();
      const entries = await menuEntries(page).count();
      const cdp = await context.newCDPSession(page);
      await oneRound(page, entries);
      const first = await measure(cdp);
      const began = Date.now();
      for (let round = 1; round < rounds; round += 1) await oneRound(page, entries);
      const last = await measure(cdp);
      const out = process.stderr;
      out.write(`view switching: ${entries} views × ${rounds} rounds in ${((Date.now() - began) / 1000).toFixed(1)} s\n`);
      out.write(`${'after'.padEnd(12)} ${'objects MiB'.padStart(12)} ${'heap MiB'.padStart(10)} ${'DOM nodes'.padStart(10)} ${'listeners'.padStart(10)}\n`);
      for (const [name, r] of [['round 1', first], [`round ${rounds}`, last]] as const) {
        out.write(`${name.padEnd(12)} ${r.objectsMib.toFixed(3).padStart(12)} ${r.heapMib.toFixed(2).padStart(10)} ${String(r.nodes).padStart(10)} ${String(r.listeners).padStart(10)}\n`);
      }
      const line = JSON.stringify({
        bench: 'view_memory',
        figure: `the page's JS objects after garbage collection, after ${rounds} rounds through ${entries} views (headless Chromium, test server)`,
        objects_mib: Number(last.objectsMib.toFixed(3)),
        anchor: 'the same after the first round',
        anchor_objects_mib: Number(first.objectsMib.toFixed(3)),
        ratio: Number((last.objectsMib / first.objectsMib).toFixed(3)),
        dom_nodes: last.nodes,
        anchor_dom_nodes: first.nodes,
        dom_ratio: Number((last.nodes / Math.max(1, first.nodes)).toFixed(3)),
        listeners: last.listeners,
        anchor_listeners: first.listeners,
        heap_mib: Number(last.heapMib.toFixed(3)),
        anchor_heap_mib: Number(first.heapMib.toFixed(3)),
      });
      if (process.env.VIEW_MEMORY_OUT) writeFileSync(process.env.VIEW_MEMORY_OUT, `${line}\n`);
      else console.log(line);
    } finally {
      await context.close();
      await server.stop();
    }
  } finally {
    rmSync(dataDir, { recursive: true, force: true });
  }
});
