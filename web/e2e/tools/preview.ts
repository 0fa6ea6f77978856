// Opens the interface of the server, or, with STYLE_DIST (a built interface folder), that
// build served by `vite preview` in front of the server (preview.config.mjs).

import { spawn } from 'node:child_process';
import type { Page } from '@playwright/test';
import type { TestServer } from '../fixtures';
import { AppFrame } from '../pages/AppFrame';

export async function openBuild(page: Page, server: TestServer) {
  const frame = new AppFrame(page);
  const dist = process.env.STYLE_DIST;
  if (!dist) return frame.open(server.url);
  const port = String(20000 + Math.floor(Math.random() * 20000));
  const preview = spawn('npx', ['vite', 'preview', '-c', 'e2e/tools/preview.config.mjs', '--outDir', dist], {
    env: { ...process.env, VELMORA_ORIGIN: server.origin, PREVIEW_PORT: port },
    stdio: 'ignore',
  });
  process.once('exit', () => preview.kill());
  for (let i = 0; i < 400; i += 1) {
    const up = await fetch(`http://127.0.0.1:${port}/`).then(
      () => true,
      () => false,
    );
    if (up) break;
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
  await frame.open(`http://127.0.0.1:${port}/?token=${server.token}`);
}
