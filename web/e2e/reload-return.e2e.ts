// The page loaded again while an import runs on in the native side (as the window does
// after its web process ended): it opens on the view the seller was on, shows the run
// with what it has written so far, and the dashboard counts it as active work.

import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { expect, test } from './fixtures';
import { AppFrame } from './pages/AppFrame';
import { DashboardPage } from './pages/DashboardPage';
import { sqliteFold } from './sqliteShell';

test('a reload comes back to the view it left and to the import that still runs', async ({ page, server }) => {
  // A source whose import started from the form goes on: its run is "running".
  execFileSync('sqlite3', [...sqliteFold,
    path.join(server.dataDir, 'profiles', 'default', 'quorrin.sqlite'),
    `INSERT INTO suppliers (id, name, created_at, updated_at) VALUES (1, 'Tedarikçi', 't', 't');
     INSERT INTO xml_sources (id, supplier_id, name, source_type, source_url, is_active, created_at, updated_at)
       VALUES (1, 1, 'Kuzey Feed', 'url', 'https://tedarikci.example/feed.xml', 1, 't', 't');
     INSERT INTO import_batches (xml_source_id, status, total_items, started_at, created_at)
       VALUES (1, 'running', 1500, '2026-03-01T10:00:00+00:00', '2026-03-01T10:00:00+00:00');`,
  ]);
  const frame = new AppFrame(page);
  await frame.open(server.url);
  await frame.navEntry('XML Kaynakları').click();
  await expect(frame.navEntry('XML Kaynakları')).toHaveClass(/\bactive\b/);

  await page.reload();
  await expect(frame.navEntry('XML Kaynakları')).toHaveClass(/\bactive\b/);
  await expect(page.getByTestId('running-import')).toHaveText('Kuzey Feed içe aktarımı sürüyor: 1.500 ürün işlendi.');

  await frame.navEntry('Genel Bakış').click();
  await expect(new DashboardPage(page).signal('Aktif işlem')).toContainText('İşlem sürüyor');
});
