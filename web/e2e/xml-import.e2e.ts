// Importing a source from a loopback feed, then a re-import with changed prices whose
// change is queued stock-only from the report, with its send history.

import { execFileSync } from 'node:child_process';
import { createFeedSource } from './feedSource';
import { expect, test, type TestServer } from './fixtures';
import { productFeed, startXmlFeed } from './fakes/xmlFeed';
import { AppFrame } from './pages/AppFrame';
import { PriceStockReportPage } from './pages/PriceStockReportPage';
import { XmlSourcesPage } from './pages/XmlSourcesPage';
import { sqliteFold } from './sqliteShell';

const FIELDS: [string, string][] = [
  ['UrunKodu', 'external_product_code'],
  ['UrunAdi', 'name'],
  ['Fiyat', 'sale_price'],
  ['Stok', 'stock_quantity'],
];

function sourceOf(server: TestServer, url: string, name: string) {
  return createFeedSource(server, { supplier: `${name} Tedarik`, name, url, fields: FIELDS });
}

test('an import of a feed cut short says it failed and why', async ({ page, server }) => {
  const whole = productFeed([
    { code: 'K1', name: 'Keten Gömlek', price: '100.00', stock: 5 },
    { code: 'K2', name: 'Kot Pantolon', price: '250.00', stock: 3 },
    { code: 'K3', name: 'Yün Kazak', price: '300.00', stock: 2 },
  ]);
  const feed = await startXmlFeed(whole.slice(0, whole.indexOf('<UrunAdi>Yün')));
  try {
    await sourceOf(server, feed.url, 'Kesik XML');
    const frame = new AppFrame(page);
    const xml = new XmlSourcesPage(page);
    await frame.open(server.url);
    await xml.open();
    await xml.state('Kesik XML').getByRole('button', { name: 'Ürünleri Aktar' }).click();

    const modal = xml.importModal;
    await expect(modal).toContainText('XML sonuna kadar okunamadı');
    await expect(modal).toContainText('Aktarım hatayla bitti.');
    await modal.getByRole('button', { name: 'Kapat', exact: true }).last().click();
    await expect(xml.message).toHaveClass(/danger/);
    await expect(xml.message).toContainText('İçe aktarma başarısız: XML sonuna kadar okunamadı');
    await expect(xml.message).toContainText(/2\/2 ürün, 2 varyant yazıldı\.$/);
    await expect(xml.message).not.toContainText('içe aktarıldı');
  } finally {
    await feed.close();
  }
});

test('an import shows its result; a re-import change is queued stock-only with its history', async ({ page, server }) => {
  const feed = await startXmlFeed(
    productFeed([
      { code: 'K1', name: 'Keten Gömlek', price: '100.00', stock: 5 },
      { code: 'K2', name: 'Kot Pantolon', price: '250.00', stock: 3 },
    ]),
  );
  try {
    const source = await createFeedSource(server, {
      supplier: 'Örnek Tedarik',
      name: 'Keten XML',
      url: feed.url,
      fields: FIELDS,
    });

    const frame = new AppFrame(page);
    const xml = new XmlSourcesPage(page);
    await frame.open(server.url);
    await xml.open();
    await xml.state('Keten XML').getByRole('button', { name: 'Ürünleri Aktar' }).click();

    // The result in the modal, then the message and the last import panel behind it.
    const modal = xml.importModal;
    await expect(modal).toContainText('Aktarım tamamlandı. Detayları kontrol edip ekranı kapatabilirsiniz.');
    await expect(modal).toContainText('Keten XML');
    await expect(modal.locator('.metric-card').filter({ hasText: 'Toplam' }).locator('strong')).toHaveText('2');
    await expect(modal.locator('.metric-card').filter({ hasText: 'Yeni' }).locator('strong')).toHaveText('2');
    await expect(modal.locator('.missing-summary-panel')).toContainText(
      'İlk import olduğu için eksik ürün kontrolü uygulanmadı.',
    );
    const firstItem = modal.locator('.import-item-table tbody tr').first();
    await expect(firstItem).toContainText('Aktarıldı');
    await expect(firstItem).toContainText('Keten Gömlek');
    await expect(firstItem).toContainText('K1');
    await expect(firstItem).toContainText('Yeni ürün aktarıldı.');
    await modal.getByRole('button', { name: 'Kapat', exact: true }).last().click();
    await expect(modal).toHaveCount(0);
    await xml.expectMessage('2/2 ürün, 2 varyant içe aktarıldı.');
    await expect(xml.lastImport).toContainText('#');
    await expect(xml.lastImport).toContainText('/Urunler/Urun');
    await expect(xml.card('Keten XML').locator('.xml-source-facts')).toContainText('2');
    await xml.card('Keten XML').getByRole('button', { name: 'Detay', exact: true }).click();
    await expect(xml.detail('Keten XML')).toContainText(
      '2 kayıt ürün havuzuna yazıldı; 0 kayıt mevcut politika veya veri eksikliği nedeniyle atlandı.',
    );

    // The supplier changes a price and a stock; the next run records the change.
    feed.body = productFeed([
      { code: 'K1', name: 'Keten Gömlek', price: '120.00', stock: 4 },
      { code: 'K2', name: 'Kot Pantolon', price: '250.00', stock: 3 },
    ]);
    await server.invoke('import_xml_source', { sourceId: source.id });
    const { path } = await server.invoke<{ path: string }>('database_status');
    execFileSync('sqlite3', [...sqliteFold,
      path,
      "INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code, created_at, updated_at) SELECT id, 1, 'trendyol', 't', 't' FROM products",
    ]);

    await page.reload();
    await xml.open();
    await expect(xml.card('Keten XML')).toContainText('Fiyat/stok: 1 bekleyen');
    await xml.more('Keten XML', 'Değişimleri Gör');

    // The report opens on this source's changes of every status and type.
    const report = new PriceStockReportPage(page);
    await expect(report.heading).toBeVisible();
    await expect(report.filter('XML Kaynağı')).toHaveValue(String(source.id));
    await expect(report.filter('Durum')).toHaveValue('all');
    await expect(report.rows()).toHaveCount(1);
    const row = report.rows().first();
    await expect(row).toContainText('Keten Gömlek');
    await expect(row).toContainText('100,00');
    await expect(row).toContainText('120,00');
    await row.getByRole('checkbox').check();
    await report.button('Sadece Stok Gönder').click();
    await expect(report.message).toHaveText("1 değişim incelendi, 1 ürün için 1 pazaryeri job'u kuyruğa alındı.");
    await expect(row.locator('.job-status-badge')).toHaveText('Kuyrukta');
    expect(
      execFileSync('sqlite3', [...sqliteFold, path, "SELECT payload FROM jobs WHERE job_type = 'sync_price_stock'"]).toString(),
    ).toContain('stock_only');

    await row.getByRole('button', { name: 'Geçmiş', exact: true }).click();
    const history = page.getByRole('region', { name: /gönderim geçmişi$/ });
    await expect(history).toContainText('Kuyruğa alındı');
    await expect(history).toContainText("Fiyat/stok job'u kuyruğa alındı.");

    // The card also leads to the source's products in the product pool.
    await xml.open();
    await xml.more('Keten XML', 'Ürün havuzunda göster');
    await expect(page.getByText('XML kaynak filtresi')).toBeVisible();
    await expect(page.locator('.workspace')).toContainText('Kot Pantolon');
  } finally {
    await feed.close();
  }
});

test('a large import shows its first rows and counts the ones it does not show', async ({ page, server }) => {
  const products = Array.from({ length: 1200 }, (_, i) => ({
    code: `B${i + 1}`,
    // Three products past the answer's first thousand have no name and fail.
    name: i >= 1100 && i < 1103 ? ' ' : `Ürün ${i + 1}`,
    price: '10.00',
    stock: 1,
  }));
  const feed = await startXmlFeed(productFeed(products));
  try {
    await sourceOf(server, feed.url, 'Büyük XML');
    const frame = new AppFrame(page);
    const xml = new XmlSourcesPage(page);
    await frame.open(server.url);
    await xml.open();
    await xml.state('Büyük XML').getByRole('button', { name: 'Ürünleri Aktar' }).click();

    const modal = xml.importModal;
    await expect(modal).toContainText('Aktarım hatayla bitti.');
    await expect(modal.locator('.metric-card').filter({ hasText: 'Toplam' }).locator('strong')).toHaveText('1.200');
    await expect(modal.locator('.metric-card').filter({ hasText: 'Hatalı' }).locator('strong')).toHaveText('3');
    await expect(modal.locator('.import-item-table tbody tr')).toHaveCount(300);
    await expect(modal).toContainText('+900 kayıt daha');
    await expect(modal).toContainText('Listede gösterilmeyen kayıtlar: 897 aktarıldı, 0 atlandı, 3 hatalı.');
  } finally {
    await feed.close();
  }
});
