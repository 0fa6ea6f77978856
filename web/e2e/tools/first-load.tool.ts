// A developer tool (scripts/bench first_load): the interface's first load in headless
// Chromium against velmora-test-server, on an empty profile and on a profile holding a
// generated catalogue, in turns, each run on a freshly started server and a fresh browser
// context. It prints a table on standard error and the benchmark's JSON line.
//
// The mark of "first data": the page opens on the dashboard, and the product pool's
// menu entry is clicked from inside the page as soon as it exists (as a seller opens the
// pool); first data is the pool's table showing its first product row, or "Henüz import
// edilmiş ürün yok." on the empty profile, counted from the navigation's start. The
// totals mark is the first moment after it with no "sayılıyor…" left in the workspace.
//
//   FIRST_LOAD_DATABASE   the catalogue's profile database (bench_product_list's file)
//   FIRST_LOAD_PRODUCTS   its product count, for the figure's name
//   FIRST_LOAD_RUNS       timed runs of each profile after one warm-up (default 5)
//   FIRST_LOAD_OUT        a file for the JSON line (default: standard output)
//   FIRST_LOAD_TRACE      set: also print each run's resource timings

import { test, type Browser } from '@playwright/test';
import { spawn } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { serverBinary, waitForListening } from '../fixtures';

interface Server {
  url: string;
  /** The server's peak resident size so far. */
  peakMib(): number;
  stop(): Promise<void>;
}

async function startServer(dataDir: string): Promise<Server> {
  const child = spawn(serverBinary(), ['--data-dir', dataDir, '--port', '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
  const url = await waitForListening(child);
  return {
    url,
    peakMib: () => Number(/VmHWM:\s+(\d+) kB/.exec(readFileSync(`/proc/${child.pid}/status`, 'utf8'))?.[1] ?? 0) / 1024,
    stop: async () => {
      if (child.exitCode !== null) return;
      const ended = new Promise((resolve) => child.once('exit', resolve));
      child.kill('SIGTERM');
      await ended;
    },
  };
}

/** A data folder whose default profile has been started once (registry and migrations
 *  done, as on every later start of the program), holding a copy of `database` if given. */
async function prepareDataFolder(dir: string, database: string | null) {
  rmSync(dir, { recursive: true, force: true });
  mkdirSync(dir, { recursive: true });
  await (await startServer(dir)).stop();
  if (database === null) return;
  const target = path.join(dir, 'profiles', 'default', 'quorrin.sqlite');
  for (const suffix of ['-wal', '-shm']) rmSync(target + suffix, { force: true });
  copyFileSync(database, target);
  if (existsSync(`${database}-wal`)) copyFileSync(`${database}-wal`, `${target}-wal`);
}

interface Marks {
  poolClicked?: number;
  firstData?: number;
  totals?: number;
  calls: { command: string; totals: boolean; sent: number; answered?: number }[];
}

/** Runs in the page before its scripts: notes every command call and the marks, and opens
 *  the pool as soon as its menu entry exists. */
function watchFirstLoad() {
  const marks: Marks = { calls: [] };
  (window as unknown as { firstLoad: Marks }).firstLoad = marks;
  const send = window.fetch.bind(window);
  window.fetch = async (input, init) => {
    const url = typeof input === 'string' ? input : input instanceof URL ? input.href : input.url;
    const command = /\/ipc\/([a-z_]+)/.exec(url)?.[1];
    if (!command) return send(input, init);
    const body = typeof init?.body === 'string' ? init.body : '';
    const call: Marks['calls'][number] = { command, totals: body.includes('"count_totals":true'), sent: performance.now() };
    marks.calls.push(call);
    const response = await send(input, init);
    call.answered = performance.now();
    return response;
  };
  const check = () => {
    if (marks.poolClicked === undefined) {
      const entry = [...document.querySelectorAll<HTMLButtonElement>('nav[aria-label="Ana menü"] button')].find(
        (button) => button.textContent?.trim() === 'Ürün Havuzu',
      );
      if (!entry) return;
      marks.poolClicked = performance.now();
      entry.click();
      return;
    }
    if (marks.firstData === undefined) {
      const placeholder = document.querySelector('[data-testid="pool-list-placeholder"]')?.textContent;
      if (!document.querySelector('.product-table-row') && placeholder !== 'Henüz import edilmiş ürün yok.') return;
      marks.firstData = performance.now();
    }
    if (marks.totals === undefined && !document.querySelector('.workspace')?.textContent?.includes('sayılıyor')) {
      marks.totals = performance.now();
    }
  };
  new MutationObserver(check).observe(document, { subtree: true, childList: true, characterData: true });
}

interface Run {
  firstData: number;
  totals: number;
  poolClicked: number;
  /** When the first page call of the product list was answered. */
  pageAnswered: number;
  calls: Map<string, number>;
  peakMib: number;
}

async function loadOnce(browser: Browser, dataDir: string): Promise<Run> {
  const server = await startServer(dataDir);
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    await page.addInitScript(watchFirstLoad);
    await page.goto(server.url);
    await page.waitForFunction(() => (window as unknown as { firstLoad: Marks }).firstLoad.totals !== undefined, null, {
      timeout: 120_000,
    });
    await page.waitForLoadState('networkidle');
    const marks = await page.evaluate(() => (window as unknown as { firstLoad: Marks }).firstLoad);
    if (process.env.FIRST_LOAD_TRACE) {
      const resources = await page.evaluate(() =>
        performance.getEntriesByType('resource').concat(performance.getEntriesByType('navigation')).map((e) => {
          const r = e as PerformanceResourceTiming;
          return `${r.startTime.toFixed(0).padStart(6)} ${r.requestStart.toFixed(0).padStart(6)} ${r.responseStart.toFixed(0).padStart(6)} ${r.responseEnd.toFixed(0).padStart(6)} ${r.name.replace(/\?token=.*/, '')}`;
        }),
      );
      process.stderr.write(`${dataDir}\n  start   req  first    end\n${resources.sort().join('\n')}\n`);
      process.stderr.write(`pool ${marks.poolClicked} first ${marks.firstData} totals ${marks.totals}\n`);
    }
    const calls = new Map<string, number>();
    for (const call of marks.calls) {
      const name = call.command === 'list_products' ? `list_products (${call.totals ? 'totals' : 'page'})` : call.command;
      calls.set(name, (calls.get(name) ?? 0) + 1);
    }
    const firstPage = marks.calls.find((call) => call.command === 'list_products' && !call.totals);
    return {
      firstData: marks.firstData!,
      totals: marks.totals!,
      poolClicked: marks.poolClicked!,
      pageAnswered: firstPage?.answered ?? 0,
      calls,
      peakMib: server.peakMib(),
    };
  } finally {
    await context.close();
    await server.stop();
  }
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

test('first load, empty profile against a generated catalogue', async ({ browser }) => {
  test.setTimeout(3_600_000);
  const database = process.env.FIRST_LOAD_DATABASE;
  if (!database || !existsSync(database)) throw new Error(`FIRST_LOAD_DATABASE not found: ${database}`);
  const products = process.env.FIRST_LOAD_PRODUCTS ?? '?';
  const runs = Number(process.env.FIRST_LOAD_RUNS ?? 5);
  const work = path.join(path.dirname(database), 'first-load');
  const profiles = [
    { name: 'empty profile', dir: path.join(work, 'empty') },
    { name: `${products} products`, dir: path.join(work, 'catalogue') },
  ];
  await prepareDataFolder(profiles[0]!.dir, null);
  await prepareDataFolder(profiles[1]!.dir, database);
  try {
    const results: Run[][] = [[], []];
    // One warm-up of each, then the runs in turns, the order swapped every round.
    for (let round = -1; round < runs; round += 1) {
      const order = round % 2 === 0 ? [1, 0] : [0, 1];
      for (const which of order) {
        const run = await loadOnce(browser, profiles[which]!.dir);
        if (round >= 0) results[which]!.push(run);
      }
    }
    const out = process.stderr;
    out.write(`first load, ${runs} runs each (medians, ms from the navigation's start)\n`);
    out.write(`${'profile'.padEnd(22)} ${'pool opened'.padStart(12)} ${'page answer'.padStart(12)} ${'first data'.padStart(12)} ${'totals'.padStart(12)}\n`);
    for (const [index, profile] of profiles.entries()) {
      const rows = results[index]!;
      const cell = (pick: (run: Run) => number) => median(rows.map(pick)).toFixed(1).padStart(12);
      out.write(`${profile.name.padEnd(22)} ${cell((r) => r.poolClicked)} ${cell((r) => r.pageAnswered)} ${cell((r) => r.firstData)} ${cell((r) => r.totals)}\n`);
      const calls = [...rows[0]!.calls.entries()].sort(([a], [b]) => a.localeCompare(b));
      out.write(`  requests (${calls.reduce((sum, [, n]) => sum + n, 0)}): ${calls.map(([name, n]) => `${name} ×${n}`).join(', ')}\n`);
    }
    const [empty, catalogue] = results as [Run[], Run[]];
    const seconds = median(catalogue.map((r) => r.firstData)) / 1000;
    const anchorSeconds = median(empty.map((r) => r.firstData)) / 1000;
    const line = JSON.stringify({
      bench: 'first_load',
      figure: `first product rows in the pool at ${products} products (headless Chromium, test server)`,
      seconds: Number(seconds.toFixed(4)),
      anchor: "the empty pool's text on an empty profile",
      anchor_seconds: Number(anchorSeconds.toFixed(4)),
      ratio: Number((seconds / anchorSeconds).toFixed(3)),
      peak_mib: Number(Math.max(...catalogue.map((r) => r.peakMib)).toFixed(1)),
      anchor_peak_mib: Number(Math.max(...empty.map((r) => r.peakMib)).toFixed(1)),
    });
    if (process.env.FIRST_LOAD_OUT) writeFileSync(process.env.FIRST_LOAD_OUT, `${line}\n`);
    else console.log(line);
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
});
