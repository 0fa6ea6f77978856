// The price/stock change report over changes written straight into the profile's
// database: figures, filters, selection rules, queueing and the send history.

import { execFileSync } from 'node:child_process';
import { expect, test, type TestServer } from './fixtures';
import { AppFrame } from './pages/AppFrame';
import { PriceStockReportPage } from './pages/PriceStockReportPage';
import { sqliteFold } from './sqliteShell';

interface Row {
  id: number;
}

function sql(path: string, statements: string): string {
  return execFileSync('sqlite3', [...sqliteFold, path, statements]).toString();
}

/** Two products of one source; product 1 is linked to Trendyol. Changes 1 to 4. */
async function seedChanges(server: TestServer) {
  const supplier = await server.invoke<Row>('create_supplier', { request: { name: 'Keten Tekstil' } });
  const source = await server.invoke<Row>('create_xml_source', {
    request: {
      supplier_id: supplier.id,
      name: 'Keten XML',
      source_type: 'url',
      source_url: 'http://127.0.0.1:9/keten.xml',
      file_path: null,
      product_node_path: 'urunler.urun',
      variant_mode: 'single',
      group_code_field: null,
    },
  });
  const { path } = await server.invoke<{ path: string }>('database_status');
  const side = (price: number, stock: number) => `'{"currency":"TRY","sale_price":${price},"stock_quantity":${stock}}'`;
  sql(
    path,
    `INSERT INTO products (id, supplier_id, xml_source_id, name, created_at, updated_at) VALUES
       (1, ${supplier.id}, ${source.id}, 'Keten Gömlek', 't', 't'),
       (2, ${supplier.id}, ${source.id}, 'Kot Pantolon', 't', 't');
     INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code, created_at, updated_at)
       VALUES (1, 1, 'trendyol', 't', 't');
     INSERT INTO product_changes (id, product_id, change_type, old_value, new_value, detected_at, status) VALUES
       (1, 1, 'price_stock', ${side(1234.5, 5)}, ${side(1299, 3)}, '2026-03-01T09:00:00+00:00', 'pending'),
       (2, 2, 'stock', ${side(50, 8)}, ${side(50, 0)}, '2026-03-01T08:00:00+00:00', 'pending'),
       (3, 2, 'price', ${side(50, 8)}, ${side(55, 8)}, '2026-02-28T08:00:00+00:00', 'failed'),
       (4, 1, 'price', ${side(1200, 5)}, ${side(1234.5, 5)}, '2026-02-27T08:00:00+00:00', 'queued');`,
  );
  return { path, sourceId: source.id };
}

test('changes are listed, ticked by their rules and queued stock-only with their history', async ({ page, server }) => {
  const { path } = await seedChanges(server);
  const frame = new AppFrame(page);
  const report = new PriceStockReportPage(page);
  await frame.open(server.url);
  await report.open();

  // The default filter shows pending changes; the figures are the totals of every status.
  await expect(report.rows()).toHaveCount(2);
  const expectTotals = async () => {
    await expect(report.figure('Bekleyen')).toHaveText('2');
    await expect(report.figure('Hatalı')).toHaveText('1');
    await expect(report.figure('Kuyrukta / Tamamlanan')).toHaveText('1 / 0');
  };
  await expectTotals();
  for (const status of ['failed', 'completed', 'queued'] as const) {
    await report.filter('Durum').selectOption(status);
    await expect(report.rows()).toHaveCount(status === 'completed' ? 0 : 1);
    await expectTotals();
  }
  await report.filter('Durum').selectOption('pending');
  await expect(report.rows()).toHaveCount(2);
  const first = report.row(1);
  await expect(first).toContainText('Keten Gömlek');
  await expect(first).toContainText('Ürün #1');
  await expect(first).toContainText('Keten XML');
  await expect(first).toContainText('Keten Tekstil');
  await expect(first).toContainText('1.234,50 TRY');
  await expect(first).toContainText('1.299,00 TRY');
  await expect(first).toContainText('Stok değişti');
  await expect(first).toContainText('Henüz gönderilmedi');
  await expect(first).toContainText('Trendyol: durum yok');
  await expect(report.row(2).locator('.change-type-badge')).toHaveText('Stok');
  await expect(report.row(2)).toContainText('50,00 TRY');
  await expect(report.row(2)).toContainText('01.03.2026 11:00');

  // All statuses: queued changes cannot be ticked and select-all passes them by.
  await report.filter('Durum').selectOption('all');
  await expect(report.rows()).toHaveCount(4);
  await expect(report.tick(4)).toBeDisabled();
  await report.table.getByLabel('Tümünü seç').check();
  await expect(report.table).toContainText('3 değişim seçili');
  await expect(report.table.getByLabel('Tümünü seç')).toBeChecked();

  // Failed changes: the primary button reads as a retry; a reload drops ticks no longer listed.
  await report.filter('Durum').selectOption('failed');
  await expect(report.rows()).toHaveCount(1);
  await expect(report.button('Tekrar Kuyruğa Al')).toBeEnabled();
  await expect(report.table).toContainText('1 değişim seçili');

  await report.filter('Durum').selectOption('pending');
  await expect(report.rows()).toHaveCount(2);
  await report.table.getByLabel('Tümünü seç').uncheck();
  await expect(report.button('Sadece Stok Gönder')).toBeDisabled();
  await report.tick(1).check();
  await report.tick(2).check();
  await report.button('Sadece Stok Gönder').click();
  await expect(report.message).toHaveText(
    "2 değişim incelendi, 1 ürün için 1 pazaryeri job'u kuyruğa alındı. Pazaryeri bağlantısı olmayan 1 değişim atlandı.",
  );
  await expect(report.enqueueResult).toContainText('2 değişim incelendi: 1 değişim işlendi, 1 ürün etkilendi.');
  const skipped = report.enqueueResult.locator('.enqueue-result-row.skipped');
  await expect(skipped).toContainText('Kot Pantolon');
  await expect(skipped).toContainText('Pazaryeri bağlantısı yok');
  await expect(skipped).toContainText('Bu ürün için pazaryeri bağlantısı yok.');
  await expect(report.enqueueResult.locator('.enqueue-result-row.queued')).toContainText('1 job oluşturuldu');
  // The queued change leaves the pending list; the job carries the stock-only scope.
  await expect(report.rows()).toHaveCount(1);
  await expect(report.table).toContainText('0 değişim seçili');
  expect(sql(path, "SELECT payload FROM jobs WHERE job_type = 'sync_price_stock'")).toContain('stock_only');

  // The send history of the queued change, and of one without any.
  await report.filter('Durum').selectOption('all');
  await report.row(1).getByRole('button', { name: 'Geçmiş', exact: true }).click();
  const history = report.history(1);
  await expect(history).toContainText('Gönderim Geçmişi');
  await expect(history).toContainText('1 kayıt');
  await expect(history).toContainText('Kuyruğa alındı');
  await expect(history).toContainText("Fiyat/stok job'u kuyruğa alındı.");
  await expect(history).toContainText('Job #1');
  await expect(report.row(1)).toContainText('Job #1: Bekliyor');
  await report.row(3).getByRole('button', { name: 'Geçmiş', exact: true }).click();
  await expect(history).toHaveCount(0);
  await expect(report.history(3)).toContainText('Bu değişim için henüz gönderim geçmişi yok.');
  await report.row(3).getByRole('button', { name: 'Geçmişi Kapat' }).click();
  await expect(report.history(3)).toHaveCount(0);
});

test('the report keeps to the page at the smallest window', async ({ page, server }) => {
  const { path } = await seedChanges(server);
  sql(path, `UPDATE products SET name = '${'Ü'.repeat(300)}' WHERE id = 1`);
  const frame = new AppFrame(page);
  const report = new PriceStockReportPage(page);
  await page.setViewportSize({ width: 1120, height: 720 });
  await frame.open(server.url);
  await report.open();
  await report.filter('Durum').selectOption('all');
  await expect(report.rows()).toHaveCount(4);
  await expect(report.row(1).getByTitle('Ü'.repeat(300))).toBeVisible();
  expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(1120);
});

test("a change whose job failed is retried from the report", async ({ page, server }) => {
  const { path } = await seedChanges(server);
  sql(
    path,
    `INSERT INTO jobs (id, job_type, status, priority, payload, related_entity_type, related_entity_id,
       attempt_count, error_message, created_at, updated_at)
     VALUES (7, 'sync_price_stock', 'failed', 70, '{"product_id":2,"marketplace_id":1}', 'product', 2, 3,
       'HTTP 500', '2026-03-01T09:00:00+00:00', '2026-03-01T09:00:00+00:00');
     UPDATE product_changes SET queued_job_id = 7 WHERE id = 3;`,
  );
  const frame = new AppFrame(page);
  const report = new PriceStockReportPage(page);
  await frame.open(server.url);
  await report.open();
  await report.filter('Durum').selectOption('failed');
  const row = report.row(3);
  await expect(row).toContainText('Job #7: Hatalı');
  await row.getByRole('button', { name: 'Tekrar Dene' }).click();
  await expect(report.message).toHaveText('Job #7 tekrar kuyruğa alındı.');
  await expect(row).toContainText('Job #7: Bekliyor');
  await expect(row.getByRole('button', { name: 'Tekrar Dene' })).toHaveCount(0);
  expect(sql(path, 'SELECT status, attempt_count FROM jobs WHERE id = 7').trim()).toBe('pending|0');
});
