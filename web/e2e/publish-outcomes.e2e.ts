// Honest answers of a normal day on a loopback Trendyol: a create answered with a
// gateway's 200 HTML page is sent but unconfirmed; a completed batch whose items carry
// empty failure members, and that refused one of two variants, leaves the product partly
// published, and sending it again sends the refused variant only.

import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { expect, test } from './fixtures';
import { startTrendyol, type FakeTrendyol } from './fakes/trendyol';
import { JobPanelPage } from './pages/JobPanelPage';
import { PublicationsPage } from './pages/PublicationsPage';
import { AppFrame } from './pages/AppFrame';
import { runQueue } from './marketplaceSteps';
import { sqliteFold } from './sqliteShell';

const SELLER = '77';
const KEY = 'ty-key';
const SECRET = 'ty-secret';
const SIZE_S = '8690000000761';
const SIZE_M = '8690000000762';
const REFUSAL = 'Beden değeri kategoride tanımlı değil.';

let trendyol: FakeTrendyol;

test.beforeEach(async () => {
  trendyol = await startTrendyol({ supplierId: SELLER, apiKey: KEY, apiSecret: SECRET, categories: [], brands: [] });
  trendyol.emptyFailureMembers = true;
});

test.afterEach(async () => {
  await trendyol.close();
});

function sql(dataDir: string, statements: string) {
  execFileSync('sqlite3', [...sqliteFold, path.join(dataDir, 'profiles', 'default', 'quorrin.sqlite'), statements]);
}

/** "Örme Hırka" (#1) in sizes S and M and "Yün Atkı" (#2), both ready for a live Trendyol account on the fake. */
function seedReadyProducts(dataDir: string, baseUrl: string) {
  const settings = JSON.stringify({
    base_url: baseUrl,
    supplier_id: SELLER,
    auth_type: 'basic',
    submit_mode: 'live',
    default_cargo_company_id: '10',
    default_dimensional_weight: 1,
    default_vat_rate: 20,
  });
  sql(
    dataDir,
    `INSERT INTO suppliers (id, name, created_at, updated_at) VALUES (1, 'Tedarikçi', 't', 't');
     INSERT INTO xml_sources (id, supplier_id, name, source_type, created_at, updated_at) VALUES (1, 1, 'Feed', 'url', 't', 't');
     INSERT INTO products (id, supplier_id, xml_source_id, name, brand, category_path, status, created_at, updated_at) VALUES
       (1, 1, 1, 'Örme Hırka', 'Şahin', 'Kadın > Hırka', 'active', 'c', 'u2'),
       (2, 1, 1, 'Yün Atkı', 'Şahin', 'Kadın > Hırka', 'active', 'c', 'u1');
     INSERT INTO product_variants (product_id, sku, barcode, option_1_name, option_1_value, sale_price, currency,
       stock_quantity, status, created_at, updated_at) VALUES
       (1, 'HR-S', '${SIZE_S}', 'Beden', 'S', 899.9, 'TRY', 4, 'active', 'c', 'u'),
       (1, 'HR-M', '${SIZE_M}', 'Beden', 'M', 899.9, 'TRY', 3, 'active', 'c', 'u'),
       (2, 'YA-1', '8690000000770', NULL, NULL, 249.9, 'TRY', 9, 'active', 'c', 'u');
     INSERT INTO product_images (product_id, variant_id, image_url, sort_order, created_at) VALUES
       (1, NULL, 'https://cdn.example.com/hirka.jpg', 0, 'c'), (2, NULL, 'https://cdn.example.com/atki.jpg', 0, 'c');
     INSERT INTO brand_mappings (marketplace_id, source_brand, marketplace_brand_id, is_approved, created_at, updated_at)
       VALUES (1, 'Şahin', '9001', 1, 't', 't');
     INSERT INTO category_mappings (marketplace_id, source_category_path, marketplace_category_id, is_active, created_at,
       updated_at) VALUES (1, 'Kadın > Hırka', '411', 1, 't', 't');
     INSERT INTO marketplace_accounts (id, marketplace_id, name, credentials_encrypted, settings, is_active, created_at,
       updated_at) VALUES (1, 1, 'Ana Mağaza', '{"api_key":"${KEY}","api_secret":"${SECRET}"}', '${settings}', 1, 't', 't');
     INSERT INTO product_marketplace_readiness (marketplace_id, product_id, status, missing_fields, checked_at) VALUES
       (1, 1, 'ready', '[]', '2026-03-01T09:00:00+00:00'), (1, 2, 'ready', '[]', '2026-03-01T09:00:00+00:00');`,
  );
}

test('an unreadable create is unconfirmed; a partly taken batch updates its taken variant and re-creates the refused', async ({ page, server }) => {
  seedReadyProducts(server.dataDir, trendyol.baseUrl);
  const frame = new AppFrame(page);
  const matrix = new PublicationsPage(page);
  const jobs = new JobPanelPage(page);
  await frame.open(server.url);
  await matrix.open();
  const cardigan = matrix.cell(1, 1);
  const scarf = matrix.cell(2, 1);

  // The scarf's create is answered with a gateway's page: sent, but nothing confirms it.
  trendyol.createAnswer = 'html';
  await scarf.getByRole('button', { name: 'Gönder' }).click();
  await expect(scarf.getByTestId('cell-answer')).toHaveText(/^Ürün gönderimi kuyruğa alındı\./);
  await runQueue(page, jobs);
  await expect.poll(() => trendyol.createCount).toBe(1);
  await matrix.open();
  await expect(scarf).toContainText('Gönderildi, sonucu doğrulanamadı');
  // The card says the answer could not be read, and what it began with.
  await expect(scarf.getByTestId('publish-unread-answer')).toContainText('Pazaryeri cevabı okunamadı');
  await expect(scarf.getByTestId('publish-unread-answer')).toContainText('Cevabın başı: “Gateway OK”');
  await expect(scarf).toHaveClass(/(^|\s)warning(\s|$)/);

  // The cardigan's batch takes S and refuses M; its items carry "error":false and "errors":0.
  trendyol.createAnswer = 'batch';
  trendyol.rejectedBarcodes.set(SIZE_M, REFUSAL);
  await cardigan.getByRole('button', { name: 'Gönder' }).click();
  await expect(cardigan.getByTestId('cell-answer')).toHaveText(/^Ürün gönderimi kuyruğa alındı\./);
  await runQueue(page, jobs);
  await expect.poll(() => trendyol.createCount).toBe(2);
  trendyol.batchStatus = 'COMPLETED';
  sql(server.dataDir, `UPDATE jobs SET next_run_at = '2000-01-01T00:00:00+00:00' WHERE job_type = 'check_marketplace_batch'`);
  await jobs.runDue();
  await matrix.open();
  await expect(cardigan).toContainText('1/2 varyant yayında, 1 hatalı');
  await expect(cardigan).toHaveClass(/(^|\s)danger(\s|$)/);
  // The card reads Trendyol's reason first, never the batch's bookkeeping or a status word.
  const reason = cardigan.getByTestId('publish-failure-reason');
  await expect(reason).toHaveText(new RegExp(`^${REFUSAL.replace('.', '\\.')}`));
  await expect(reason).not.toContainText('batchRequestId');
  await expect(reason).not.toContainText('COMPLETED');

  // Sending it again updates S (not approved yet) and re-creates M in one job; once Trendyol
  // takes both the whole product is published.
  trendyol.rejectedBarcodes.clear();
  trendyol.batchStatus = 'IN_PROGRESS';
  await cardigan.getByRole('button', { name: 'Tekrar Gönder' }).click();
  await expect(cardigan.getByTestId('cell-answer')).toHaveText(/^Ürün gönderimi kuyruğa alındı\./);
  await runQueue(page, jobs);
  await expect.poll(() => trendyol.createCount).toBe(3);
  expect(trendyol.creates[1]!.map((item) => item.barcode)).toEqual([SIZE_S, SIZE_M]);
  expect(trendyol.creates[2]!.map((item) => item.barcode)).toEqual([SIZE_M]);
  expect(trendyol.unapprovedUpdates.map((items) => items.map((item) => item.barcode))).toEqual([[SIZE_S]]);
  trendyol.batchStatus = 'COMPLETED';
  sql(server.dataDir, `UPDATE jobs SET next_run_at = '2000-01-01T00:00:00+00:00' WHERE job_type = 'check_marketplace_batch'
    AND status = 'pending'`);
  await jobs.runDue();
  await matrix.open();
  await expect(cardigan.locator('.publication-cell-status strong')).toHaveText('Başarılı');
  await expect(cardigan).toHaveClass(/(^|\s)success(\s|$)/);
});
