// The product pool queues a price/stock update for each managed listing whose
// marketplace price or stock differs from the product's.

import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { expect, test } from './fixtures';
import { AppFrame } from './pages/AppFrame';
import { ProductPoolPage } from './pages/ProductPoolPage';
import { seedCatalogue } from './seed';

// "Keten Gömlek" (local 499,90 TL, stock 7) is listed on Trendyol at 450 with stock 7 and
// is ready there; "Yün Atkı" is listed too, but out of management.
function seedListings(dataDir: string) {
  seedCatalogue(dataDir);
  execFileSync('sqlite3', [
    path.join(dataDir, 'profiles', 'default', 'quorrin.sqlite'),
    `INSERT INTO marketplace_accounts (id, marketplace_id, name, credentials_encrypted, settings, is_active, created_at, updated_at)
       VALUES (1, 1, 'Ana Mağaza', 'local-db', NULL, 1, 't', 't');
     INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code, external_product_id,
       last_publish_status, marketplace_sale_price, marketplace_stock_quantity, marketplace_currency,
       marketplace_listing_status, is_managed, created_at, updated_at) VALUES
       (1, 1, 'trendyol', 'TY-1', 'success', 450, 7, 'TRY', 'on_sale', 1, 't', 't'),
       (2, 1, 'trendyol', 'TY-2', 'success', 10, 3, 'TRY', 'on_sale', 0, 't', 't');
     INSERT INTO product_marketplace_readiness (marketplace_id, product_id, status, missing_fields, checked_at)
       VALUES (1, 1, 'ready', '[]', '2026-03-01T09:00:00+00:00');`,
  ]);
}

test('Farkları Güncelle queues the differing managed listing of the ticked rows', async ({ page, server }) => {
  seedListings(server.dataDir);
  const frame = new AppFrame(page);
  const pool = new ProductPoolPage(page);
  await frame.open(server.url);
  await pool.open();

  const update = pool.topButton('Farkları Güncelle');
  await expect(update).toBeDisabled();
  await expect(pool.row('Yün Atkı').getByRole('button', { name: 'Fiyat/Stok farkını kuyruğa al' })).toHaveCount(0);

  await page.getByRole('checkbox', { name: 'Tüm ürünleri seç' }).check();
  await update.click();
  await expect(page.getByTestId('pool-diff-message')).toHaveText(
    '1 fiyat/stok güncellemesi kuyruğa alındı. 1 üründe yönetilen fark bulunmadı.',
  );
  const jobs = await server.invoke<{ job_type: string; status: string; payload: string }[]>('list_jobs');
  const queued = jobs.filter((job) => job.job_type === 'sync_price_stock');
  expect(queued).toHaveLength(1);
  expect(JSON.parse(queued[0]!.payload)).toMatchObject({ product_id: 1, marketplace_id: 1 });

  // The row button asks again; the waiting job answers it, no second job is queued.
  await pool.row('Keten Gömlek').getByRole('button', { name: 'Fiyat/Stok farkını kuyruğa al' }).click();
  await expect(page.getByTestId('pool-diff-message')).toHaveText(
    'Keten Gömlek için 1 fiyat/stok güncellemesi kuyruğa alındı.',
  );
  const again = await server.invoke<{ job_type: string }[]>('list_jobs');
  expect(again.filter((job) => job.job_type === 'sync_price_stock')).toHaveLength(1);
});
