// At the smallest window (1,120 × 720) every answer to a button is found inside the
// window beside the button that asked, an error in the danger tone, a new answer in place
// of the last; dialogs keep their action row in view and scroll on their own; a notice
// floats over the page; figures that could not be counted say so and offer a retry.

import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { expect, test, type TestServer } from './fixtures';
import { startXmlFeed } from './fakes/xmlFeed';
import { AppFrame } from './pages/AppFrame';
import { OrdersPage } from './pages/OrdersPage';
import { ProductPoolPage } from './pages/ProductPoolPage';
import { PublicationsPage } from './pages/PublicationsPage';
import { SettingsPage } from './pages/SettingsPage';
import { XmlWizardPage } from './pages/XmlWizardPage';
import { probeLayout, RAW_WORDS } from './layoutProbe';
import { seedCatalogue, seedEveryView } from './seed';
import { sqliteFold } from './sqliteShell';

test.use({ viewport: { width: 1120, height: 720 } });

const sql = (server: TestServer, statements: string) =>
  execFileSync('sqlite3', [...sqliteFold, path.join(server.dataDir, 'profiles', 'default', 'quorrin.sqlite'), statements]);

test('the scan answers beside its button, and a bad address replaces the last answer', async ({ page, server }) => {
  const feed = await startXmlFeed('<Urunler/>');
  try {
    const frame = new AppFrame(page);
    const wizard = new XmlWizardPage(page);
    await frame.open(server.url);
    await frame.navEntry('XML Kaynakları').click();
    const form = page.getByRole('region', { name: 'XML Bilgileri' });
    const answer = form.getByTestId('xml-sources-message');

    // A feed address that answers 404.
    await wizard.scan('Anka Tekstil', feed.url.replace('/feed.xml', '/yok.xml'));
    await expect(answer).toHaveClass(/\bdanger\b/);
    await expect(answer).toContainText('404');
    await expect(answer).toBeInViewport();
    await expect(page.getByTestId('xml-sources-message')).toHaveCount(1);

    // An address that is none: the Turkish answer takes the old one's place.
    await wizard.scan('Anka Tekstil', 'tedarikci-urunler');
    await expect(answer).toHaveText('XML URL geçerli bir adres olmalı (http:// veya https:// ile başlayan).');
    await expect(answer).toBeInViewport();
  } finally {
    await feed.close();
  }
});

test('an invoice row and the batch buttons answer beside themselves', async ({ page, server }) => {
  seedEveryView(server.dataDir);
  const frame = new AppFrame(page);
  const orders = new OrdersPage(page);
  await frame.open(server.url);
  await frame.navEntry('Siparişler').click();
  await expect(orders.invoices).toHaveCount(1);

  const row = orders.invoices.first();
  await row.getByRole('button', { name: 'Gönder' }).click();
  // Under the row whose button asked, in the window.
  const rowAnswer = page.locator('[data-testid="invoice-row"] + [data-testid="orders-message"]');
  await expect(rowAnswer).toBeInViewport();
  await expect(orders.message).toHaveCount(1);

  const batch = orders.batch('Linkleri Pazaryerine Gönder');
  await batch.scrollIntoViewIfNeeded();
  await expect(batch).toBeEnabled();
  await batch.click();
  const batchAnswer = page.locator('.invoice-action-panel').getByTestId('orders-message');
  await expect(batchAnswer).toHaveText(/^\d+ fatura pazaryerine gönderildi\./);
  await expect(batchAnswer).toBeInViewport();
  // The row's answer gave way to it.
  await expect(rowAnswer).toHaveCount(0);
});

test('the product dialog keeps its save button in view and scrolls on its own', async ({ page, server }) => {
  seedCatalogue(server.dataDir);
  const frame = new AppFrame(page);
  const pool = new ProductPoolPage(page);
  await frame.open(server.url);
  await pool.open();
  await pool.rowButton('Keten Gömlek', 'Düzenle').click();
  await expect(pool.field('Satış fiyatı')).toHaveValue('499,90');
  await expect(pool.dialogButton('Ürünü Kaydet')).toBeInViewport({ ratio: 1 });

  // Scrolling inside the dialog moves its body to its end, and the page behind stays where
  // the seller left it: the row stands at the same place, and the page never scrolled.
  const body = pool.dialog.locator('.modal-body');
  const row = pool.row('Keten Gömlek');
  const rowTop = () => row.evaluate((element) => element.getBoundingClientRect().top);
  const before = await rowTop();
  await page.evaluate(() => {
    const moves = { count: 0 };
    (window as unknown as { pageMoves: typeof moves }).pageMoves = moves;
    window.addEventListener('scroll', () => (moves.count += 1));
  });
  await body.hover();
  await expect
    .poll(async () => {
      await page.mouse.wheel(0, 600);
      return body.evaluate((element) => element.scrollTop + element.clientHeight >= element.scrollHeight - 1);
    })
    .toBe(true);
  await page.mouse.wheel(0, 2000);
  await expect(pool.dialogButton('Ürünü Kaydet')).toBeInViewport({ ratio: 1 });
  await expect(pool.field('Ürün görseli')).toBeInViewport();
  expect(await rowTop()).toBe(before);
  expect(await page.evaluate(() => (window as unknown as { pageMoves: { count: number } }).pageMoves.count)).toBe(0);
});

test('a notice floats over the page and moves nothing under the pointer', async ({ page, server }) => {
  const frame = new AppFrame(page);
  const settings = new SettingsPage(page);
  await frame.openSettings(server.url);
  // Where the page's pieces stand on the page (not in the window, which the click may scroll).
  const heading = page.getByRole('heading', { name: 'Çalışma profilleri' });
  const pageTop = () => heading.evaluate((element) => element.getBoundingClientRect().top + window.scrollY);
  const before = await pageTop();
  await settings.createProfile('Kadıköy Şubesi');
  await settings.expectMessage('Profil oluşturuldu. İsterseniz bu profili aktif profil olarak seçebilirsiniz.');
  await expect(settings.message).toBeInViewport();
  expect(await settings.message.evaluate((element) => getComputedStyle(element).position)).toBe('fixed');
  expect(await pageTop()).toBe(before);
  // It can be closed by hand.
  await settings.message.getByRole('button', { name: 'Bildirimi kapat' }).click();
  await expect(settings.message).toHaveCount(0);
});

test('a failed totals count says so and counts again on "Tekrar dene"', async ({ page, server }) => {
  seedCatalogue(server.dataDir);
  sql(
    server,
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200)
     INSERT INTO products (id, supplier_id, xml_source_id, name, status, created_at, updated_at)
       SELECT 100 + i, 1, 1, 'Toplu ' || i, 'active', 'c', 'u' FROM n;
     INSERT INTO product_variants (product_id, external_variant_code, sale_price, currency, stock_quantity, status, created_at, updated_at)
       SELECT id, 'T-' || id, 10, 'TRY', 1000, 'active', 'c', 'u' FROM products WHERE id >= 100;`,
  );
  // The count of the totals fails once, as a database that is busy would.
  let failing = true;
  await page.route('**/ipc/list_products', async (route) => {
    const counting = (route.request().postData() ?? '').includes('"count_totals":true');
    if (failing && counting) {
      await route.fulfill({ contentType: 'application/json', body: JSON.stringify({ ok: false, error: 'database is locked' }) });
      return;
    }
    await route.continue();
  });
  const frame = new AppFrame(page);
  const pool = new ProductPoolPage(page);
  await frame.open(server.url);
  await pool.open();
  await expect(pool.totals).toHaveText('ilk 200 ürün / toplamlar sayılamadı');
  const failure = page.getByRole('alert').filter({ hasText: 'Toplamlar sayılamadı: database is locked' });
  await expect(failure).toBeInViewport();
  failing = false;
  await failure.getByRole('button', { name: 'Tekrar dene' }).click();
  // Counted, with Turkish thousands separators.
  await expect(pool.totals).toHaveText('ilk 200 / 1.202 ürün / 1.201 varyant / 1.200.007 stok');
  await expect(failure).toHaveCount(0);
});

test('a listing waiting for approval is counted apart from the closed ones', async ({ page, server }) => {
  seedCatalogue(server.dataDir);
  // The second was seen closed in Trendyol's approved listing; the first was never seen there.
  sql(
    server,
    `INSERT INTO marketplace_accounts (id, marketplace_id, name, credentials_encrypted, settings, is_active, created_at, updated_at)
       VALUES (1, 1, 'Ana Mağaza', 'local-db', NULL, 1, 't', 't');
     INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code, last_publish_status,
       last_published_at, marketplace_listing_status, marketplace_stock_quantity, marketplace_last_seen_at,
       marketplace_approved_at, is_managed, created_at, updated_at) VALUES
       (1, 1, 'trendyol', 'success', '2026-03-01T10:00:00+00:00', NULL, NULL, NULL, NULL, 1, 't', 't'),
       (2, 1, 'trendyol', 'success', '2026-03-01T10:00:00+00:00', 'not_on_sale', 0, '2026-03-02T10:00:00+00:00',
        '2026-03-02T10:00:00+00:00', 1, 't', 't');`,
  );
  const frame = new AppFrame(page);
  const matrix = new PublicationsPage(page);
  await frame.open(server.url);
  await matrix.open();
  const pills = page.getByRole('group', { name: 'Yayın durumu filtresi' });
  await expect(pills.getByRole('button', { name: 'Onay bekliyor 1', exact: true })).toBeVisible();
  await expect(pills.getByRole('button', { name: 'Satışa kapalı 1', exact: true })).toBeVisible();
  await expect(pills.getByRole('button', { name: 'Satışta 0', exact: true })).toBeVisible();
  await expect(matrix.cell(1, 1)).toContainText('Onay bekliyor');
});

test('a source that cannot import without a field mapping says so on its card', async ({ page, server }) => {
  sql(
    server,
    `INSERT INTO suppliers (id, name, created_at, updated_at) VALUES (1, 'Anka Tekstil', 't', 't');
     INSERT INTO xml_sources (id, supplier_id, name, source_type, source_url, created_at, updated_at)
       VALUES (1, 1, 'Anka XML', 'url', 'http://127.0.0.1:9/feed.xml', 't', 't');
     INSERT INTO jobs (job_type, status, priority, payload, related_entity_type, related_entity_id, attempt_count,
       error_message, created_at, updated_at) VALUES ('import_xml', 'failed', 50, '{"xml_source_id":1}', 'xml_source', 1, 3,
       'Import icin once alan eslestirmesi yapilmalidir.', '2026-03-01T09:00:00+00:00', '2026-03-01T09:00:00+00:00');`,
  );
  const frame = new AppFrame(page);
  await frame.open(server.url);
  await frame.navEntry('XML Kaynakları').click();
  const card = page.locator('.xml-source-card').filter({ hasText: 'Anka XML' });
  await expect(card).toContainText('Aktarılamıyor');
  await expect(card).toContainText('Son aktarım başarısız: Import icin once alan eslestirmesi yapilmalidir.');
  await expect(card).not.toContainText('Aktarıma hazır');
  await expect(card.getByRole('button', { name: 'Alan eşleştirmesine git' })).toBeVisible();
});

test.describe('an account whose API details must be entered again', () => {
  test.use({ keyring: true });
  const references = [
    // This profile's own reference whose keyring entry is gone.
    ['its key gone from the keyring', 'keyring:v1:marketplace-account:default:1'],
    // The reference of another profile, which this one cannot read.
    ['a key of another profile', 'keyring:v1:marketplace-account:baska-profil:7'],
  ];
  for (const [name, reference] of references) {
    test(`keeps its card title and words whole: ${name}`, async ({ page, server }) => {
      sql(
        server,
        `INSERT INTO marketplace_accounts (id, marketplace_id, name, credentials_encrypted, settings, is_active, created_at,
           updated_at) VALUES (1, 1, 'Ana Mağaza', '${reference}', NULL, 1, 't', 't');`,
      );
      const frame = new AppFrame(page);
      await frame.open(server.url);
      await frame.navEntry('Pazaryerleri').click();
      const card = page.getByTestId('channel-trendyol');
      await expect(card.locator('.marketplace-card-status')).toHaveText('API tekrar girilmeli');
      // The cards are narrowest where three share a row.
      for (const width of [1120, 1280, 1440]) {
        await page.setViewportSize({ width, height: 720 });
        const findings = await page.evaluate(probeLayout, [RAW_WORDS, '[data-testid="channel-trendyol"]'] as [string[], string]);
        expect(findings.map((f) => `${f.kind} ${f.element} (${f.detail})`)).toEqual([]);
        // Whole, not even cut behind an ellipsis with its text in a title.
        const cut = await card.locator('.marketplace-card-title strong, .marketplace-card-status').evaluateAll((elements) =>
          elements.filter((element) => element.scrollWidth > element.clientWidth + 1).map((element) => element.textContent),
        );
        expect(cut).toEqual([]);
      }
    });
  }
});
