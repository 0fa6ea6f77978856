// The product pool queues a price/stock update for each managed listing whose
// marketplace price or stock differs from the product's.

import { expect, test } from './fixtures';
import { AppFrame } from './pages/AppFrame';
import { ProductPoolPage } from './pages/ProductPoolPage';
import { seedListings } from './seed';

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
