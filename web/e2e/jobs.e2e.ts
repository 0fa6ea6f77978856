// The job panel of the XML sources view: a price/stock check queued from a source card,
// following it, running it, filtering, a failed job retried, and the panel at the
// smallest window.

import { execFileSync } from 'node:child_process';
import { expect, test } from './fixtures';
import { AppFrame } from './pages/AppFrame';
import { JobPanelPage } from './pages/JobPanelPage';
import { XmlSourcesPage } from './pages/XmlSourcesPage';
import { sqliteFold } from './sqliteShell';

interface Row {
  id: number;
}

const LONG_ERROR = `Pazaryeri yanıtı: ${'HATA'.repeat(70)}`.slice(0, 300);

function sql(path: string, statements: string) {
  return execFileSync('sqlite3', [...sqliteFold, path, statements]).toString().trim();
}

test('a check queued from a card shows in the panel, is followed, filtered and retried', async ({ page, server }) => {
  const supplier = await server.invoke<Row>('create_supplier', { request: { name: 'Örnek Tedarik' } });
  const source = await server.invoke<Row>('create_xml_source', {
    request: {
      supplier_id: supplier.id,
      name: 'Keten XML',
      source_type: 'url',
      source_url: 'http://127.0.0.1:9/feed.xml',
      file_path: null,
      product_node_path: '/Urunler/Urun',
      variant_mode: 'single',
      group_code_field: null,
    },
  });
  const { path } = await server.invoke<{ path: string }>('database_status');
  sql(
    path,
    `INSERT INTO local_brands (id, name, normalized_name, created_at, updated_at) VALUES (1, 'Örnek', 'ornek', 't', 't');
     INSERT INTO local_categories (id, name, full_path, normalized_path, created_at, updated_at)
       VALUES (1, 'Gömlek', 'Gömlek', 'gomlek', 't', 't');
     INSERT INTO products (supplier_id, xml_source_id, name, local_brand_id, local_category_id, created_at, updated_at)
     VALUES (${supplier.id}, ${source.id}, 'Keten Gömlek', 1, 1, 't', 't')`,
  );

  const frame = new AppFrame(page);
  const xml = new XmlSourcesPage(page);
  const jobs = new JobPanelPage(page);
  await page.setViewportSize({ width: 1120, height: 760 });
  await frame.open(server.url);
  await xml.open();
  await expect(jobs.panel).toContainText('Henüz iş yok.');
  await expect(jobs.button('Kuyruğu Temizle')).toBeDisabled();

  // The healthy source offers the check; the queued import turns the card to "running".
  await xml.state('Keten XML').getByRole('button', { name: 'Şimdi Kontrol Et' }).click();
  const jobId = Number(sql(path, 'SELECT MAX(id) FROM jobs'));
  await xml.expectMessage(`Keten XML fiyat/stok kontrolü kuyruğa alındı. Job #${jobId}`);
  const item = jobs.item(jobId);
  await expect(item).toContainText('XML Aktarımı');
  await expect(item).toContainText('Bekliyor');
  await expect(item).toContainText('Keten XML');
  await expect(jobs.count('Bekleyen')).toHaveText('1');
  await expect(xml.state('Keten XML')).toContainText('Aktarım sürüyor');

  // Following the import shows the imports waiting or running: this one, which still waits.
  await xml.state('Keten XML').getByRole('button', { name: 'İşlem durumunu takip et' }).click();
  await expect(jobs.filter('İşlem tipi')).toHaveValue('import_xml');
  await expect(jobs.filter('Durum')).toHaveValue('active');
  await expect(jobs.summary).toHaveText('1 / 1 iş gösteriliyor');
  await expect(jobs.items()).toHaveCount(1);
  await jobs.button('Filtreyi Temizle').click();
  await expect(jobs.items()).toHaveCount(1);
  await expect(jobs.button('Filtreyi Temizle')).toHaveCount(0);

  // Running it: the feed cannot be reached, so the job waits for its retry.
  await jobs.button('Sıradaki İşi Çalıştır').click();
  await expect(jobs.message).not.toBeEmpty();
  // A retry already planned is a wait, said with its local time.
  await expect(item.locator('.job-detail-cell strong')).toHaveText('Bekliyor');
  await expect(item.locator('.job-detail-cell.waits')).toContainText(/\d\d:\d\d'(da|de|ta|te) yeniden denenecek · /);
  await expect(item).toContainText('1/3');
  // The failed attempt waiting for its retry is no import under way: the card shows the failure.
  await expect(xml.state('Keten XML')).toContainText('Aktarım başarısız');
  await expect(xml.state('Keten XML')).toContainText('Yeniden deneme kuyrukta.');
  await expect(xml.state('Keten XML')).not.toContainText('İşlem devam ediyor');
  // Nothing is due, but the job still waits: the message does not deny it.
  await jobs.button('Sıradaki İşleri Çalıştır').scrollIntoViewIfNeeded();
  const scrolled = await page.evaluate(() => window.scrollY);
  await jobs.button('Sıradaki İşleri Çalıştır').click();
  await expect(jobs.message).toContainText(/^Zamanı gelen iş yok; sıradaki (\d\d\.\d\d\.\d{4} )?\d\d:\d\d'(da|de|ta|te)\.$/);
  // The panel's answers stand in the panel: nothing of the run is written at the top of
  // the view, and the window stays where the button is.
  await expect(xml.message).not.toContainText('Batch');
  await expect(jobs.message).toBeInViewport();
  await expect(jobs.button('Sıradaki İşleri Çalıştır')).toBeInViewport();
  expect(scrolled).toBeGreaterThan(0);
  expect(await page.evaluate(() => window.scrollY)).toBeGreaterThan(0);

  // The job fails for good with a long message; the panel keeps to the window.
  sql(
    path,
    `UPDATE jobs SET status = 'failed', attempt_count = 3, next_run_at = NULL, error_message = '${LONG_ERROR}'
     WHERE id = ${jobId}`,
  );
  await page.reload();
  await xml.open();
  await expect(item.locator('.job-status-badge')).toHaveText('Hatalı');
  await expect(item.locator('.job-status-badge')).toHaveClass(/danger/);
  await expect(xml.state('Keten XML')).not.toContainText('Aktarım sürüyor');
  await expect(item.getByTitle(LONG_ERROR)).toBeVisible();
  await item.getByRole('button', { name: 'Detay' }).click();
  await expect(item.locator('.job-error-box')).toContainText(LONG_ERROR);
  // The job's data in words, never its raw JSON.
  await expect(item.locator('.job-detail-panel')).toContainText('XML: Keten XML');
  await expect(item.locator('.job-detail-panel')).not.toContainText('source_id');
  expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(1120);
  expect(
    await jobs.panel.evaluate((panel) => panel.scrollWidth - panel.clientWidth),
    'no sideways scroll inside the panel',
  ).toBeLessThanOrEqual(0);

  await jobs.filter('Durum').selectOption('failed');
  await expect(jobs.items()).toHaveCount(1);
  await item.getByRole('button', { name: 'Tekrar Dene' }).click();
  await expect(jobs.message).toHaveText(`Job #${jobId} tekrar kuyruğa alındı.`);
  await expect(jobs.panel).toContainText('Bu filtreye uyan iş yok.');
  await jobs.filter('Durum').selectOption('pending');
  await expect(item).toContainText('0/3');
  // The source cards follow the queue: the retried import runs again, the cleared one is gone.
  await expect(xml.state('Keten XML')).toContainText('Aktarım sürüyor');

  // Clearing asks first, since it removes the waiting job; Escape keeps it.
  await jobs.button('Kuyruğu Temizle').click();
  await expect(jobs.clearDialog).toContainText('Bekleyen işler çalıştırılmadan kaldırılır');
  await page.keyboard.press('Escape');
  await expect(jobs.clearDialog).toHaveCount(0);
  await expect(item).toBeVisible();
  await jobs.clearQueue();
  await expect(jobs.message).toHaveText('1 job kaydı temizlendi.');
  await expect(xml.state('Keten XML')).not.toContainText('Aktarım sürüyor');
  await expect(jobs.panel).toContainText('Henüz iş yok.');
});

test('the automatic worker runs at once when switched on and notes its time', async ({ page, server }) => {
  const frame = new AppFrame(page);
  const xml = new XmlSourcesPage(page);
  const jobs = new JobPanelPage(page);
  const runs: string[] = [];
  page.on('request', (request) => {
    if (new URL(request.url()).pathname === '/ipc/run_due_jobs') runs.push(request.postData() ?? '');
  });
  await frame.open(server.url);
  await xml.open();
  await expect(jobs.panel).not.toContainText('Son otomatik kontrol:');
  await jobs.panel.getByRole('checkbox', { name: 'Otomatik çalıştırıcı' }).check();
  await expect(jobs.panel).toContainText(/Son otomatik kontrol: \d{2}:\d{2}:\d{2}/);
  expect(runs).toEqual(['{"limit":5}']);
  // Nothing was due: the message line stays empty.
  await expect(jobs.message).toBeEmpty();
  await jobs.panel.getByRole('checkbox', { name: 'Otomatik çalıştırıcı' }).uncheck();
});
