// The test server fixture: a fresh velmora-test-server with an empty data folder for
// every test, and the page opened on its start page with the token.

import { test as base, expect } from '@playwright/test';
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));

/** The server binary: $VELMORA_TEST_SERVER, else the default build folder's. */
export function serverBinary(): string {
  const fromEnv = process.env.VELMORA_TEST_SERVER;
  const candidate = fromEnv ? path.resolve(fromEnv) : path.resolve(here, '../../build/velmora-test-server');
  if (!existsSync(candidate)) throw new Error(`velmora-test-server not found at ${candidate}`);
  return candidate;
}

export interface TestServer {
  /** The start page with its token, as the server printed it. */
  url: string;
  origin: string;
  token: string;
  dataDir: string;
  /** Calls a command directly, as the page would. */
  invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T>;
}

/** The start page's address once the server says it listens; rejects if it ends first. */
export function waitForListening(child: ChildProcess): Promise<string> {
  return new Promise((resolve, reject) => {
    const lines = createInterface({ input: child.stdout! });
    const errors: string[] = [];
    child.stderr!.on('data', (chunk: Buffer) => errors.push(chunk.toString()));
    lines.on('line', (line) => {
      const match = /^listening on (http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-zA-Z]+)$/.exec(line.trim());
      if (match) resolve(match[1]!);
    });
    child.once('exit', (code) => reject(new Error(`velmora-test-server ended (${code}): ${errors.join('')}`)));
  });
}

/** The keyring runner of the C++ tests: a private D-Bus session with an unlocked gnome-keyring. */
const withKeyring = path.resolve(here, '../../tests/keyring/with_keyring.sh');

export const test = base.extend<{ server: TestServer; keyring: boolean; serverArgs: string[] }>({
  // A test that stores secrets runs its server inside its own keyring session.
  keyring: [false, { option: true }],
  // Further options of the server (such as the program a restart runs).
  serverArgs: [[], { option: true }],

  // The start page is served with a strict Content-Security-Policy: a test fails when
  // the page breaks it (an inline style or script, a file from elsewhere).
  page: async ({ page }, use) => {
    const violations: string[] = [];
    page.on('console', (message) => {
      if (message.text().includes('Content Security Policy')) violations.push(message.text());
    });
    await use(page);
    expect(violations, 'Content-Security-Policy violations').toEqual([]);
  },
  server: async ({ keyring, serverArgs: extraArgs }, use) => {
    const dataDir = mkdtempSync(path.join(tmpdir(), 'velmora-e2e-'));
    const serverArgs = ['--data-dir', dataDir, '--port', '0', ...extraArgs];
    // The keyring's own home goes inside the data folder (TMPDIR), so it is removed with it;
    // the server then runs in a process group of its own that is ended as a whole.
    const child = keyring
      ? spawn(withKeyring, [serverBinary(), ...serverArgs], {
          stdio: ['ignore', 'pipe', 'pipe'],
          detached: true,
          env: { ...process.env, TMPDIR: dataDir },
        })
      : spawn(serverBinary(), serverArgs, { stdio: ['ignore', 'pipe', 'pipe'] });
    try {
      const url = await waitForListening(child);
      const parsed = new URL(url);
      const token = parsed.searchParams.get('token')!;
      const invoke = async <T,>(command: string, args: Record<string, unknown> = {}): Promise<T> => {
        const response = await fetch(`${parsed.origin}/ipc/${command}`, {
          method: 'POST',
          headers: { 'Content-Type': 'application/json', 'X-Velmora-Token': token },
          body: JSON.stringify(args),
        });
        const body = (await response.json()) as { ok: boolean; value?: T; error?: string };
        if (!body.ok) throw new Error(body.error);
        return body.value as T;
      };
      await use({ url, origin: parsed.origin, token, dataDir, invoke });
    } finally {
      if (keyring && child.pid !== undefined && child.exitCode === null) process.kill(-child.pid, 'SIGTERM');
      else child.kill('SIGTERM');
      await new Promise((resolve) => (child.exitCode !== null ? resolve(null) : child.once('exit', resolve)));
      rmSync(dataDir, { recursive: true, force: true });
    }
  },
});

export { expect };
