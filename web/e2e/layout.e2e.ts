// The stylesheet's breakpoints as the browser applies them.

import { expect, test } from './fixtures';
import { AppFrame } from './pages/AppFrame';

test('the publication summary has six columns above 1180px and three at 1180px', async ({ page, server }) => {
  const frame = new AppFrame(page);
  await frame.open(server.url);
  await page.evaluate(() => {
    const grid = document.createElement('div');
    grid.className = 'publication-summary-grid';
    grid.id = 'probe-grid';
    for (let i = 0; i < 6; i += 1) grid.appendChild(document.createElement('div'));
    document.querySelector('.workspace')!.appendChild(grid);
  });
  const columns = () =>
    page.evaluate(() => getComputedStyle(document.getElementById('probe-grid')!).gridTemplateColumns.split(' ').length);
  for (const [width, expected] of [
    [1181, 6],
    [1180, 3],
    [1280, 6],
  ] as const) {
    await page.setViewportSize({ width, height: 820 });
    await expect.poll(columns, `at ${width}px`).toBe(expected);
  }
});
