// The orders and invoices view: orders imported from a loopback marketplace with the
// import's progress on screen, then one order's lines and readiness; and a Trendyol
// account connected in the accounts view reading its orders live.

import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { expect, test, type TestServer } from './fixtures';
import { startOrderMarketplace, type FakeOrderMarketplace } from './fakes/marketplaceOrders';
import { startTrendyol } from './fakes/trendyol';
import { AppFrame } from './pages/AppFrame';
import { JobPanelPage } from './pages/JobPanelPage';
import { MarketplacesPage } from './pages/MarketplacesPage';
import { OrdersPage } from './pages/OrdersPage';
import { seedCatalogue } from './seed';
import { saveTrendyolDraft } from './trendyolSetup';
import { sqliteFold } from './sqliteShell';

let shop: FakeOrderMarketplace;

test.beforeEach(async () => {
  shop = await startOrderMarketplace([
    {
      id: 'OC-1001',
      orderNumber: 'S-1001',
      buyerName: 'Ayşe Yılmaz',
      shippingAddress: 'Kadıköy, İstanbul',
      orderDate: '2026-03-02T10:00:00Z',
      items: [
        { productName: 'Seramik Kupa', quantity: 2, price: 120, barcode: '8690000000011', sku: 'KUPA-01' },
        { productName: 'Tabak Seti', quantity: 1, price: 450 },
      ],
    },
    {
      id: 'OC-1002',
      orderDate: '2026-03-01T09:00:00Z',
      items: [{ productName: 'Çatal', quantity: 3, price: 15 }],
    },
    { id: 'OC-1003', items: [] },
  ]);
});

test.afterEach(async () => {
  await shop.close();
});

/** The loopback shop's live order account, "Site", with any further settings. */
async function saveSiteAccount(server: TestServer, settings: Record<string, string> = {}) {
  await server.invoke('save_marketplace_account', {
    request: {
      id: null,
      marketplace_id: 3,
      name: 'Site',
      credentials: null,
      settings: JSON.stringify({ order_mode: 'live', base_url: shop.baseUrl, ...settings }),
      is_active: true,
    },
  });
}

test('imports orders with progress and reads one order\'s lines', async ({ page, server }) => {
  await saveSiteAccount(server);
  const frame = new AppFrame(page);
  const orders = new OrdersPage(page);
  await frame.open(server.url);
  await orders.open();
  await expect(orders.metric('Toplam sipariş')).toHaveText('0');
  await expect(page.getByText('Bu filtrelerle gösterilecek sipariş yok.')).toBeVisible();

  // The import's own events reach the progress card while the marketplace answers slowly.
  shop.delayMs = 1500;
  await orders.importOrders({ days: '3', limit: '9000' });
  await expect(orders.progress).toContainText('1 / 1 hesap kontrol ediliyor: Opencart - Site.');
  await expect(orders.progress).toContainText('Siparişler okunuyor');
  await expect(orders.importButton).toBeDisabled();

  await expect(orders.progress).toContainText('Sipariş importu tamamlandı');
  await expect(orders.progress).toContainText('%100 · 2 / 2');
  await expect(orders.message).toHaveText(
    "1 aktif pazaryeri hesabından 2 sipariş ve 3 kalem içeri alındı. Okunamayan, kalemsiz veya id'siz 1 sipariş atlandı: Opencart OC-1003. Pazaryeri: 1",
  );
  expect(shop.reads).toBe(1);
  await expect(orders.metric('Toplam sipariş')).toHaveText('2');
  await expect(orders.metric('Fatura bekleyen')).toHaveText('2');

  // Newest first; the first order is shown until another is chosen.
  await expect(orders.orders).toHaveCount(2);
  await expect(orders.orders.nth(0)).toContainText('S-1001');
  await expect(orders.orders.nth(0)).toContainText('Opencart · ');
  await expect(orders.orders.nth(0)).toContainText('2 kalem');
  await expect(orders.orders.nth(0)).toContainText('Fatura bekliyor · 0/2 eşleşti');
  await expect(orders.orders.nth(1)).toContainText('OC-1002');
  await expect(orders.lines).toHaveCount(2);
  await expect(orders.lines.nth(0)).toContainText('Seramik Kupa');
  await expect(orders.lines.nth(0)).toContainText('Barkod: 8690000000011 · SKU: KUPA-01 · Adet: 2');
  await expect(orders.lines.nth(0)).toContainText('240,00 TL');
  await expect(orders.lines.nth(1)).toContainText('Barkod: - · SKU: - · Adet: 1');
  await expect(orders.lines.nth(1)).toContainText('Eşleşmedi');
  await expect(orders.detail.locator('.order-readiness-ok')).toHaveText('Fatura taslağı için temel bilgiler hazır.');
  await expect(orders.detail.getByRole('button', { name: 'Fatura Taslağı Oluştur' })).toBeEnabled();

  // An order without buyer and address says what it lacks.
  await orders.orders.nth(1).click();
  await expect(orders.lines).toHaveCount(1);
  await expect(orders.lines.nth(0)).toContainText('Adet: 3');
  await expect(orders.lines.nth(0)).toContainText('45,00 TL');
  await expect(orders.detail.locator('.order-readiness-warning')).toHaveText(
    'Fatura hazırlığı için kontrol gerekiyoralıcı adı, fatura veya teslimat adresi',
  );

  // No sideways scroll at 1,120 px.
  await page.setViewportSize({ width: 1120, height: 820 });
  for (const selector of ['html', 'main.workspace']) {
    const fits = await page.locator(selector).evaluate((element) => element.scrollWidth <= element.clientWidth);
    expect(fits, selector).toBe(true);
  }

  // The search hides the selected order: the first visible one is shown instead.
  await orders.search.fill('s-1001');
  await expect(orders.orders).toHaveCount(1);
  await expect(orders.lines.nth(0)).toContainText('Seramik Kupa');
  await orders.search.fill('yok böyle');
  await expect(page.getByText('Detay görmek için bir sipariş seçin.')).toBeVisible();
});

test('an import without accounts says so, and a failed one shows its text in the card', async ({ page, server }) => {
  const frame = new AppFrame(page);
  const orders = new OrdersPage(page);
  await frame.open(server.url);
  await orders.open();
  await orders.importOrders({});
  // Nothing to read is no success: the neutral tone, no bar at 100 %, and the way on.
  await expect(orders.progress).toContainText('İçe aktarılacak hesap yok');
  await expect(orders.progress).toContainText('Sipariş importu için aktif pazaryeri hesabı yok.');
  await expect(orders.progress).not.toContainText('tamamlandı');
  await expect(orders.progress).not.toContainText('%100');
  await expect(orders.progress.getByRole('progressbar')).toHaveCount(0);
  await expect(orders.message).toHaveCount(0);
  await orders.progress.getByRole('button', { name: 'Pazaryerlerine git' }).click();
  await expect(page.getByRole('heading', { level: 1 })).toHaveText('Pazaryerleri');
  await orders.open();

  await saveSiteAccount(server, { order_path: '/yok' });
  await orders.importOrders({});
  await expect(orders.message).toContainText('HTTP 404');
  // The reading panel gives way to the failure: no "okunuyor %0" left standing.
  await expect(orders.progress).toContainText('Sipariş importu başarısız');
  await expect(orders.progress).toContainText('pazaryerinde bu adres bulunamadı (HTTP 404)');
  await expect(orders.progress).not.toContainText('okunuyor');
  await expect(orders.progress).not.toContainText('%0');
  await expect(orders.progress.getByRole('progressbar')).toHaveCount(0);
  expect(shop.reads).toBe(0);
});

test('an account its marketplace holds waits, with the local time it may be read again', async ({ page, server }) => {
  await saveSiteAccount(server);
  const until = new Date(Date.now() + 20 * 60_000);
  execFileSync('sqlite3', [...sqliteFold,
    path.join(server.dataDir, 'profiles', 'default', 'quorrin.sqlite'),
    `UPDATE marketplace_accounts SET requests_held_until = '${until.toISOString().replace('Z', '+00:00')}'`,
  ]);
  const frame = new AppFrame(page);
  const orders = new OrdersPage(page);
  await frame.open(server.url);
  await orders.open();
  await orders.importOrders({});
  await expect(orders.progress).toContainText('Sipariş içe aktarımı bekliyor');
  const local = await page.evaluate((stamp) => {
    const at = new Date(stamp);
    return `${String(at.getHours()).padStart(2, '0')}:${String(at.getMinutes()).padStart(2, '0')}`;
  }, until.toISOString());
  // Said once, in local time: never the raw stamp, never "..".
  await expect(orders.progress.getByTestId('orders-held')).toHaveText(
    new RegExp(`^Opencart - Site: ${local}'(a|e|ya|ye) kadar bekletiliyor; siparişleri o zaman yeniden içe aktarın\\.$`),
  );
  for (const place of [orders.progress, orders.message]) {
    await expect(place).not.toContainText('+00:00');
    await expect(place).not.toContainText('..');
  }
  await expect(orders.message).toHaveClass(/warning/);
  await expect(orders.message).toContainText('Pazaryerinin isteğiyle bekletilen 1 hesap: Opencart - Site.');
  expect(shop.reads).toBe(0);
});

test('an import_orders job run from the job panel imports and reloads the overview', async ({ page, server }) => {
  await saveSiteAccount(server);
  const { path } = await server.invoke<{ path: string }>('database_status');
  execFileSync('sqlite3', [...sqliteFold,
    path,
    `INSERT INTO jobs (job_type, status, priority, payload, related_entity_type, created_at, updated_at, next_run_at)
     VALUES ('import_orders', 'pending', 80, '{"limit":25}', 'orders_invoice_workflow', 't', 't', '2000-01-01T00:00:00+00:00')`,
  ]);
  const frame = new AppFrame(page);
  const jobs = new JobPanelPage(page);
  await frame.open(server.url);
  await page.getByRole('navigation', { name: 'Ana menü' }).getByRole('button', { name: 'XML Kaynakları' }).click();

  await expect(jobs.panel).toContainText('Pazaryeri Sipariş Aktarımı');
  const commands: string[] = [];
  page.on('request', (request) => {
    const url = new URL(request.url());
    if (url.pathname.startsWith('/ipc/')) commands.push(url.pathname.slice('/ipc/'.length));
  });
  await jobs.button('Sıradaki İşleri Çalıştır').click();
  // After a run that processed a job: jobs, products, the XML sources, then the overview; the
  // queue's counts are read again once the new job list stands.
  await expect.poll(() => commands.slice(commands.indexOf('run_due_jobs')).includes('count_jobs')).toBe(true);
  await expect.poll(() => commands.slice(commands.indexOf('run_due_jobs')).filter((c) => c !== 'count_jobs')).toEqual([
    'run_due_jobs',
    'list_jobs',
    'list_products',
    'list_suppliers',
    'list_xml_sources',
    'orders_invoices_overview',
  ]);
  expect(shop.reads).toBe(1);
  const answer = await server.invoke<{ order_count: number }>('orders_invoices_overview');
  expect(answer.order_count).toBe(2);
});

test.describe('a connected Trendyol account', () => {
  test.use({ keyring: true, timezoneId: 'Europe/Istanbul' });

  test('reads its orders live: no demo order, marketplace dates as dates, lines matched by barcode', async ({
    page,
    server,
  }) => {
    seedCatalogue(server.dataDir);
    execFileSync('sqlite3', [...sqliteFold,
      path.join(server.dataDir, 'profiles', 'default', 'quorrin.sqlite'),
      `UPDATE product_variants SET barcode = '8690000000011' WHERE sku = 'KG-B-M';`,
    ]);
    const trendyol = await startTrendyol({
      supplierId: '895613',
      apiKey: 'ty-key',
      apiSecret: 'ty-secret',
      categories: [],
      brands: [],
      orders: [
        {
          shipmentPackageId: 3300001,
          orderNumber: '10458812',
          // 2026-12-16T05:24:16.766Z, 08:24 in Istanbul.
          orderDate: 1797398656766,
          customerFirstName: 'Zeynep',
          shipmentAddress: { fullAddress: 'Moda Cad. 5', city: 'İstanbul' },
          status: 'Created',
          lines: [{ productName: 'Keten Gömlek Beyaz M', quantity: 1, price: 499.9, barcode: '8690000000011' }],
        },
      ],
    });
    try {
      await saveTrendyolDraft(server, trendyol.baseUrl);
      const frame = new AppFrame(page);
      const marketplaces = new MarketplacesPage(page);
      const orders = new OrdersPage(page);
      await frame.open(server.url);
      await frame.navEntry('Pazaryerleri').click();
      await marketplaces.openTrendyol();
      await marketplaces.connect({ seller: '895613', key: 'ty-key', secret: 'ty-secret' });
      await marketplaces.expectMessage('API bilgileri doğrulandı. Varsayılan ayarları tamamlayın.');

      await orders.open();
      await orders.importOrders({});
      await expect(orders.message).toHaveText(
        '1 aktif pazaryeri hesabından 1 sipariş ve 1 kalem içeri alındı. Pazaryeri: 1',
      );
      expect(trendyol.requests).toContain('/integration/order/sellers/895613/orders');
      await expect(orders.orders).toHaveCount(1);
      await expect(orders.orders.nth(0)).toContainText('10458812');
      await expect(orders.orders.nth(0)).toContainText('Trendyol · 16.12 08:24 · 1 kalem');
      await expect(orders.orders.nth(0)).toContainText('Fatura bekliyor · 1/1 eşleşti');
      await expect(orders.detail).toContainText('Trendyol · 16.12 08:24');
      await expect(page.getByText('TY-LOCAL-1001')).toHaveCount(0);
      await expect(page.getByText('1797398656766')).toHaveCount(0);
      await expect(orders.lines.nth(0)).toContainText('Eşleşti');
      await expect(orders.lines.nth(0)).toContainText('Yerel ürün: Keten Gömlek / KG-B-M');
    } finally {
      await trendyol.close();
    }
  });
});

test('the list says how many of the profile\'s orders it shows, and a search finds the oldest', async ({ page, server }) => {
  // 63 orders, one a day; the oldest in euros, with an invoice.
  execFileSync('sqlite3', [...sqliteFold, path.join(server.dataDir, 'profiles', 'default', 'quorrin.sqlite'),
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 63)
     INSERT INTO marketplace_orders (marketplace_id, marketplace_code, marketplace_order_id, order_number, status,
       currency, gross_total, invoice_status, ordered_at, created_at, updated_at)
     SELECT 1, 'trendyol', 'TY-' || (1000 + i), 'S-' || (5000 + i), 'Created', CASE WHEN i = 1 THEN 'EUR' ELSE 'TRY' END,
       CASE WHEN i = 1 THEN 42.5 ELSE 100 END, 'pending', strftime('%Y-%m-%dT10:00:00Z', '2026-01-01', '+' || i || ' days'), 't', 't'
     FROM n;
     INSERT INTO invoices (order_id, provider_code, status, invoice_number, created_at, updated_at)
       VALUES (1, 'mock_provider', 'issued', 'EU-1', 't', '2026-03-10T00:00:00+00:00'),
              (63, 'mock_provider', 'draft', NULL, 't', '2026-03-09T00:00:00+00:00');`]);
  const orders = new OrdersPage(page);
  await new AppFrame(page).open(server.url);
  await orders.open();
  await expect(page.getByTestId('orders-count')).toHaveText('Son 20 / 63 sipariş');
  await orders.search.fill('S-5001');
  await expect(orders.orders).toHaveCount(1);
  await expect(orders.orders.first()).toContainText('S-5001');
  await expect(page.getByTestId('orders-count')).toHaveText('1 sipariş bulundu');
  // Each invoice shows its order's amount in the order's own currency.
  await expect(page.getByTestId('invoice-amount')).toHaveText(['42,50 EUR', '100,00 TL']);
});

test('the lists read what is paid after discounts, and an order whose total disagrees waits for the seller', async ({ page, server }) => {
  // One order of 1.000,00 with 100,00 off, invoiced; one whose marketplace says 999,00 for a line of 100,00.
  execFileSync('sqlite3', [...sqliteFold, path.join(server.dataDir, 'profiles', 'default', 'quorrin.sqlite'),
    `INSERT INTO marketplace_orders (marketplace_id, marketplace_code, marketplace_order_id, order_number, status, buyer_name,
       shipping_address, currency, gross_total, discount_total, stated_payable, invoice_status, ordered_at, created_at, updated_at)
     VALUES (1, 'trendyol', 'TY-PAID', 'S-900', 'Created', 'Ayşe', 'Kadıköy', 'TRY', 1000, 100, 900, 'draft_created',
             '2026-03-02T10:00:00Z', 't', 't'),
            (1, 'trendyol', 'TY-DIFF', 'S-999', 'Created', 'Ali', 'Üsküdar', 'TRY', 100, 0, 999, 'pending',
             '2026-03-01T10:00:00Z', 't', 't'),
            (1, 'trendyol', 'TY-LESS', 'S-90', 'Created', 'Can', 'Beşiktaş', 'TRY', 100, 0, 90, 'pending',
             '2026-02-28T10:00:00Z', 't', 't');
     INSERT INTO marketplace_order_items (order_id, product_name, quantity, unit_price, tax_amount, line_total, discount_amount, created_at)
       VALUES (1, 'Mont', 1, 900, 0, 900, 100, 't'), (2, 'Kupa', 1, 100, 0, 100, 0, 't'), (3, 'Tabak', 1, 100, 0, 100, 0, 't');
     INSERT INTO invoices (order_id, provider_code, status, invoice_number, created_at, updated_at)
       VALUES (1, 'mock_provider', 'issued', 'EU-9', 't', '2026-03-10T00:00:00+00:00');`]);
  const orders = new OrdersPage(page);
  await new AppFrame(page).open(server.url);
  await orders.open();
  await expect(orders.orders.first().getByTestId('order-amount')).toHaveText('900,00 TL');
  await expect(page.getByTestId('invoice-amount')).toHaveText(['900,00 TL']);

  await orders.orders.nth(1).click();
  const check = orders.detail.getByTestId('order-payable-check');
  await expect(check).toContainText('onaylanana kadar fatura taslağı oluşturulmaz');
  await expect(check).toContainText('kalemlerin net toplamı 100,00 TL, siparişin bildirdiği ödenecek tutar 999,00 TL (fark 899,00 TL)');
  // The marketplace's figure can only stand below the lines.
  await expect(check.getByRole('button', { name: 'Pazaryerinin tutarını onayla' })).toHaveCount(0);
  await check.getByRole('button', { name: 'Kalemlerin tutarını onayla' }).click();
  await expect(check).toContainText('Kalemlerin tutarı onaylandı');
  await expect(check.getByRole('button')).toHaveCount(0);

  // 90,00 stated over a line of 100,00: the seller takes the marketplace's figure.
  await orders.orders.nth(2).click();
  const less = orders.detail.getByTestId('order-payable-check');
  await less.getByRole('button', { name: 'Pazaryerinin tutarını onayla' }).click();
  await expect(less).toHaveText('Pazaryerinin bildirdiği ödenecek tutar onaylandı; fark kalemlere indirim olarak dağıtıldı.');
});
