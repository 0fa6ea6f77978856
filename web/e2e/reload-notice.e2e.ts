// The notice the window adds to the interface it loaded again after its web process ended
// (the shell's own script, printed by build/velmora-notice-script) covers no button of a
// dialog that is open, at the narrowest width and at a short height: where their boxes
// meet, the button is drawn.

import { execFileSync } from 'node:child_process';
import path from 'node:path';
import type { Locator } from '@playwright/test';
import { expect, test } from './fixtures';
import { AppFrame } from './pages/AppFrame';
import { ProductPoolPage } from './pages/ProductPoolPage';
import { seedCatalogue } from './seed';
import { buildDir } from './sqliteShell';

const noticeScript = () => execFileSync(path.join(buildDir, 'velmora-notice-script'), { encoding: 'utf8' });

async function box(locator: Locator) {
  const found = await locator.boundingBox();
  if (!found) throw new Error('no box');
  return found;
}

for (const viewport of [{ width: 1120, height: 640 }, { width: 1280, height: 900 }]) {
  test(`the reload notice covers no button of an open dialog at ${viewport.width}×${viewport.height}`, async ({ page, server }) => {
    await page.setViewportSize(viewport);
    seedCatalogue(server.dataDir);
    const frame = new AppFrame(page);
    const pool = new ProductPoolPage(page);
    await frame.open(server.url);
    await pool.open();
    await pool.rowButton('Keten Gömlek', 'Düzenle').click();
    await expect(pool.dialog).toBeVisible();

    const said = await page.evaluate(noticeScript());
    const notice = page.locator('#velmora-shell-notice');
    await expect(notice).toContainText(String(said));
    const covering = await box(notice);
    const buttons = pool.dialog.getByRole('button');
    expect(await buttons.count()).toBeGreaterThan(1);
    for (const button of await buttons.all()) {
      if (!(await button.isVisible())) continue;
      const at = await box(button);
      const left = Math.max(at.x, covering.x);
      const top = Math.max(at.y, covering.y);
      const right = Math.min(at.x + at.width, covering.x + covering.width);
      const bottom = Math.min(at.y + at.height, covering.y + covering.height);
      if (left >= right || top >= bottom) continue;
      // Where the boxes meet, the button is drawn, not the notice.
      const onTop = await button.evaluate(
        (element, point) => element.contains(document.elementFromPoint(point.x, point.y)),
        { x: (left + right) / 2, y: (top + bottom) / 2 },
      );
      const name = (await button.getAttribute('aria-label')) ?? (await button.textContent());
      expect(onTop, `"${name}" under the notice`).toBe(true);
    }
    // Once the dialog is closed, the notice's own button closes it.
    await page.keyboard.press('Escape');
    await expect(pool.dialog).toHaveCount(0);
    await notice.getByRole('button', { name: 'Tamam' }).click();
    await expect(notice).toHaveCount(0);
  });
}
