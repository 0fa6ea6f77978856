// The page loaded again while a deletion of products runs on in the native side (as the
// window does after its web process ended): the product pool shows the run with where it
// stands, the dashboard counts it as active work, the pool reads it again while it goes on
// and lists what is left once it ends.

import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { expect, test } from './fixtures';
import { AppFrame } from './pages/AppFrame';
import { DashboardPage } from './pages/DashboardPage';
import { ProductPoolPage } from './pages/ProductPoolPage';
import { seedCatalogue } from './seed';
import { sqliteFold } from './sqliteShell';

test('a reload shows the deletion that still runs with its progress, and the pool once it ends', async ({ page, server }) => {
  seedCatalogue(server.dataDir);
  const database = path.join(server.dataDir, 'profiles', 'default', 'quorrin.sqlite');
  const sql = (statements: string) => execFileSync('sqlite3', [...sqliteFold, database, statements]);
  const frame = new AppFrame(page);
  const pool = new ProductPoolPage(page);
  await frame.open(server.url);
  await pool.open();
  await expect(page.getByTestId('running-deletion')).toHaveCount(0);

  // Three products were noted for the job; one of them is left.
  sql(`INSERT INTO jobs (id, job_type, status, priority, payload, locked_by, locked_at, created_at, updated_at)
         VALUES (900, 'delete_products', 'running', 40, '{"total":3}', 'app', '2026-03-01T10:00:00+00:00',
                 '2026-03-01T10:00:00+00:00', '2026-03-01T10:00:00+00:00');
       INSERT INTO product_deletion_queue (job_id, product_id) VALUES (900, 2);`);
  await page.reload();
  await pool.open();
  await expect(page.getByTestId('running-deletion')).toHaveText('Ürün silme sürüyor: 2 / 3 ürün silindi.');
  await expect(pool.rows.filter({ hasText: 'Yün Atkı' })).toHaveCount(1);
  await frame.navEntry('Genel Bakış').click();
  await expect(new DashboardPage(page).signal('Aktif işlem')).toContainText('İşlem sürüyor');
  await pool.open();
  await expect(page.getByTestId('running-deletion')).toHaveText('Ürün silme sürüyor: 2 / 3 ürün silindi.');

  // The run ends: the line goes and the pool is read again.
  sql(`DELETE FROM products WHERE id = 2;
       DELETE FROM product_deletion_queue WHERE job_id = 900;
       UPDATE jobs SET status = 'success', locked_by = NULL, locked_at = NULL WHERE id = 900;`);
  await expect(page.getByTestId('running-deletion')).toHaveCount(0);
  await expect(pool.rows.filter({ hasText: 'Yün Atkı' })).toHaveCount(0);
});
