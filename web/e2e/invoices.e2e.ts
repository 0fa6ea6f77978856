// The invoice steps of the orders view: orders imported from a loopback marketplace, one
// invoice drafted, issued by the built-in mock provider and its link sent, the rest run
// as batches; and an invoice provider account edited without retyping its credentials.

import { execFileSync } from 'node:child_process';
import { expect, test } from './fixtures';
import { startOrderMarketplace, type FakeOrderMarketplace } from './fakes/marketplaceOrders';
import { AppFrame } from './pages/AppFrame';
import { OrdersPage } from './pages/OrdersPage';
import { sqliteFold } from './sqliteShell';

test.use({ keyring: true });

let shop: FakeOrderMarketplace;

test.beforeEach(async () => {
  shop = await startOrderMarketplace([
    {
      id: 'OC-2001',
      orderNumber: 'S-2001',
      buyerName: 'Ayşe Yılmaz',
      shippingAddress: 'Kadıköy, İstanbul',
      orderDate: '2026-03-02T10:00:00Z',
      items: [{ productName: 'Seramik Kupa', quantity: 2, price: 120 }],
    },
    {
      id: 'OC-2002',
      orderNumber: 'S-2002',
      buyerName: 'Mehmet Demir',
      shippingAddress: 'Çankaya, Ankara',
      orderDate: '2026-03-01T10:00:00Z',
      items: [{ productName: 'Tabak Seti', quantity: 1, price: 450 }],
    },
    {
      id: 'OC-2003',
      orderDate: '2026-03-03T10:00:00Z',
      items: [{ productName: 'Çatal', quantity: 3, price: 15 }],
    },
  ]);
});

test.afterEach(async () => {
  await shop.close();
});

/** The invoice id at the end of a built-in provider's invoice number ("QN-20260302-7"). */
const invoiceId = (number: string) => Number(number.split('-').at(-1));

/** The stored credential text of every invoice provider account, by name. */
function storedCredentials(databasePath: string): Record<string, string> {
  const rows = execFileSync('sqlite3', [...sqliteFold,
    '-json',
    databasePath,
    'SELECT name, credentials_encrypted FROM invoice_provider_accounts ORDER BY id',
  ]).toString();
  const parsed = JSON.parse(rows.trim() === '' ? '[]' : rows) as { name: string; credentials_encrypted: string }[];
  return Object.fromEntries(parsed.map((row) => [row.name, row.credentials_encrypted]));
}

test('drafts, issues and sends one invoice, runs the batches, and keeps a provider\'s credentials on edit', async ({
  page,
  server,
}) => {
  await server.invoke('save_marketplace_account', {
    request: {
      id: null,
      marketplace_id: 3,
      name: 'Site',
      credentials: null,
      settings: JSON.stringify({ order_mode: 'live', invoice_submission_mode: 'live', base_url: shop.baseUrl }),
      is_active: true,
    },
  });
  const { path: databasePath } = await server.invoke<{ path: string }>('database_status');
  const frame = new AppFrame(page);
  const orders = new OrdersPage(page);
  await frame.open(server.url);
  await orders.open();

  // A provider account with credentials: the secret goes to the keyring, the row keeps a reference.
  await expect(orders.providers).toHaveCount(0);
  await orders.providerCode.selectOption('mock_provider');
  await orders.providerName.fill('Ana e-Fatura');
  await orders.providerCredentials.fill('{"api_key": "anahtar-7f3", "api_secret": "sir-9d1"}');
  await orders.providerForm.getByRole('button', { name: 'Kaydet' }).click();
  await expect(orders.message).toHaveText('Fatura sağlayıcı hesabı kaydedildi.');
  await expect(orders.providers).toHaveCount(1);
  await expect(orders.providers.nth(0)).toContainText('Ana e-Fatura');
  await expect(orders.providers.nth(0)).toContainText('Anahtarlıkta');
  // The row speaks the seller's words: no code name, no raw JSON, no enum word.
  await expect(orders.providers.nth(0)).toContainText('Yerel deneme sağlayıcısı');
  await expect(orders.providers.nth(0)).toContainText('Aktif');
  for (const raw of ['mock_provider', '{', 'active']) await expect(orders.providers.nth(0)).not.toContainText(raw);
  await expect(orders.providerForm).not.toContainText('Credential JSON');
  const reference = storedCredentials(databasePath)['Ana e-Fatura']!;
  expect(reference).toMatch(/^keyring:v1:/);
  expect(reference).not.toContain('sir-9d1');

  await orders.importOrders({});
  await expect(orders.message).toContainText('3 sipariş ve 3 kalem içeri alındı.');
  await expect(orders.metric('Fatura bekleyen')).toHaveText('3');
  await expect(page.getByText('Henüz fatura kaydı yok.')).toBeVisible();
  await expect(orders.batch('Taslakları Belgeye Çevir')).toBeDisabled();
  await expect(orders.batch('Linkleri Pazaryerine Gönder')).toBeDisabled();

  // One order, step by step: draft, document, link.
  await orders.orders.filter({ hasText: 'S-2001' }).click();
  await expect(orders.detail).toContainText('OC-2001');
  await orders.detail.getByRole('button', { name: 'Fatura Taslağı Oluştur' }).click();
  await expect(orders.message).toHaveText('Fatura taslağı oluşturuldu.');
  await expect(orders.metric('Taslak fatura')).toHaveText('1');
  await expect(orders.metric('Fatura bekleyen')).toHaveText('2');
  await expect(orders.invoices).toHaveCount(1);
  const first = orders.invoices.nth(0);
  await expect(orders.invoiceCells(first)).toHaveText([/^#\d+/, 'Opencart', 'Yerel deneme sağlayıcısı', 'Taslak', 'Gönderilmedi', 'Belge']);
  // Where an invoice stands no draft is offered: the detail says why instead.
  await expect(orders.detail.getByRole('button', { name: 'Fatura Taslağı Oluştur' })).toHaveCount(0);
  await expect(orders.detail.getByTestId('no-draft-reason')).toHaveText(
    'Bu siparişin faturası var (Taslak); yeni taslak oluşturulmaz.',
  );

  await first.getByRole('button', { name: 'Belge' }).click();
  await expect(orders.message).toHaveText('Fatura belgeye çevrildi.');
  await expect(orders.invoiceCells(first)).toHaveText([
    /^QN-\d{8}-\d+/,
    'Opencart',
    'Yerel deneme sağlayıcısı',
    'Belge oluştu',
    'Gönderilmedi',
    'Gönder',
  ]);
  const firstNumber = (await first.locator('.invoice-cell strong').textContent())!;
  await expect(orders.metric('Taslak fatura')).toHaveText('0');
  expect(shop.invoiceLinks).toEqual([]);

  // The built-in provider's link names a document on this computer: it is never sent.
  await first.getByRole('button', { name: 'Gönder' }).click();
  await expect(orders.message).toHaveText(
    `Fatura belge linki gönderilemez: quorrin://invoices/${invoiceId(firstNumber)} bir web adresi değil; alıcı bu ` +
      'bilgisayarda üretilen bir belge linkini açamaz. Faturanın e-fatura portalındaki https linkini fatura satırına girin.',
  );
  await expect(orders.invoiceCells(first).nth(4)).toHaveText('Gönderilmedi');
  expect(shop.invoiceLinks).toEqual([]);

  // The e-invoice portal's link, pasted on the row, goes to the marketplace; one with a
  // password in it is refused as it is saved.
  const webLink = `https://fatura.example/${invoiceId(firstNumber)}`;
  const linkForm = first.locator('xpath=following-sibling::form[1]');
  await linkForm.getByLabel('Belge linki (e-fatura portalı, https)').fill('https://user:p4ssw0rd@fatura.example/1');
  await linkForm.getByRole('button', { name: 'Linki Kaydet' }).click();
  await expect(orders.message).toHaveText('Fatura belge linki kaydedilmedi: linkte kullanıcı adı veya parola var.');
  await linkForm.getByLabel('Belge linki (e-fatura portalı, https)').fill(`  ${webLink} `);
  await linkForm.getByRole('button', { name: 'Linki Kaydet' }).click();
  await expect(orders.message).toHaveText('Belge linki kaydedildi.');
  await first.getByRole('button', { name: 'Gönder' }).click();
  await expect(orders.message).toHaveText('Fatura linki pazaryerine gönderildi.');
  await expect(orders.invoiceCells(first).nth(4)).toHaveText('Gönderildi');
  await expect(first.getByRole('button', { name: 'Gönder' })).toBeDisabled();
  await expect(orders.metric('Pazaryerine giden')).toHaveText('1');
  expect(shop.invoiceLinks).toHaveLength(1);
  expect(shop.invoiceLinks[0]).toMatchObject({
    invoice_id: invoiceId(firstNumber),
    marketplace_order_id: 'OC-2001',
    invoice_number: firstNumber,
    document_url: webLink,
  });

  // The batches take the rest, oldest first; the newest order lacks buyer and address, and
  // its refusal ends the draft batch with its own text after the draft before it.
  await orders.batch('Bekleyen Taslakları Oluştur').click();
  await expect(orders.message).toHaveText(
    'Fatura taslağı oluşturulamaz. Eksik/hatalı alanlar: alıcı adı, fatura veya teslimat adresi',
  );
  await expect(orders.metric('Taslak fatura')).toHaveText('1');
  await expect(orders.metric('Fatura bekleyen')).toHaveText('1');
  await orders.batch('Taslakları Belgeye Çevir').click();
  await expect(orders.message).toHaveText('1 fatura belgeye çevrildi. Atlanan: 0');
  await expect(orders.batch('Taslakları Belgeye Çevir')).toBeDisabled();
  // Its local link is skipped, not sent.
  await orders.batch('Linkleri Pazaryerine Gönder').click();
  // The message names the skipped invoice and why.
  await expect(orders.message).toContainText('0 fatura pazaryerine gönderildi. Atlanan 1 fatura: fatura #');
  await expect(orders.message).toContainText('bir web adresi değil');
  await expect(orders.metric('Pazaryerine giden')).toHaveText('1');
  await expect(orders.invoices).toHaveCount(2);
  expect(shop.invoiceLinks.map((link) => link.marketplace_order_id)).toEqual(['OC-2001']);

  // The marketplace later reports the sent order with another total and buyer: the order keeps
  // what it was invoiced on, and the difference is shown.
  shop.orders[0] = { ...shop.orders[0]!, buyerName: 'Başka Alıcı', totalPrice: 6993 };
  await orders.importOrders({});
  await expect(orders.message).toHaveText(
    '1 aktif pazaryeri hesabından 2 sipariş ve 2 kalem içeri alındı. Fatura kesildikten sonra değişen 1 sipariş ' +
      'fatura kesildiği haliyle korundu: Opencart OC-2001. Pazaryeri: 1',
  );
  await orders.orders.filter({ hasText: 'S-2001' }).click();
  await expect(orders.orders.filter({ hasText: 'S-2001' })).toContainText('240,00 TL');
  await expect(orders.detail.getByTestId('order-invoice-change')).toHaveText(
    'Fatura kesildikten sonra sipariş değişti: tutar 240.00 → 6993.00, alıcı adı. Sipariş fatura kesildiği ' +
      'haliyle korundu; değişiklik uygulanmadı.',
  );

  // Editing shows no stored credential; saving with the box empty keeps the stored one.
  await orders.providers.nth(0).getByRole('button', { name: 'Düzenle' }).click();
  await expect(orders.message).toHaveText('Düzenleniyor: Ana e-Fatura');
  await expect(page.getByRole('heading', { name: 'Fatura Sağlayıcı Düzenle' })).toBeVisible();
  await expect(orders.providerCredentials).toHaveValue('');
  await expect(orders.providerCredentials).toHaveAttribute('placeholder', 'Boş bırakırsanız kayıtlı kimlik bilgisi korunur.');
  await expect(orders.providerCredentials).toHaveCSS('-webkit-text-security', 'disc');
  await expect(orders.providerName).toHaveValue('Ana e-Fatura');
  await orders.providerName.fill('Yedek e-Fatura');
  await orders.providerForm.getByRole('button', { name: 'Kaydet' }).click();
  await expect(orders.message).toHaveText('Fatura sağlayıcı hesabı güncellendi.');
  await expect(page.getByRole('heading', { name: 'Fatura Sağlayıcı Ayarı' })).toBeVisible();
  await expect(orders.providers).toHaveCount(1);
  await expect(orders.providers.nth(0)).toContainText('Yedek e-Fatura');
  await expect(orders.providers.nth(0)).toContainText('Anahtarlıkta');
  expect(storedCredentials(databasePath)).toEqual({ 'Yedek e-Fatura': reference });

  // The form typed into after the edit is a new account's again, not a copy of the edited one.
  await expect(orders.providerCredentials).toHaveValue(/"api_key": ""/);
  const accounts = await server.invoke<{ name: string; credentials_encrypted: string | null }[]>(
    'list_invoice_provider_accounts',
  );
  expect(accounts).toEqual([expect.objectContaining({ name: 'Yedek e-Fatura', credentials_encrypted: 'keychain' })]);
});

test('a provider that needs credentials keeps the stored ones when the box is left empty', async ({ page, server }) => {
  const { path: databasePath } = await server.invoke<{ path: string }>('database_status');
  const frame = new AppFrame(page);
  const orders = new OrdersPage(page);
  await frame.open(server.url);
  await orders.open();
  const save = orders.providerForm.getByRole('button', { name: 'Kaydet' });

  // The new-account template's blank key is refused, and nothing is kept.
  await orders.providerCode.selectOption('logo');
  await orders.providerName.fill('Logo Hesabı');
  await save.click();
  await expect(orders.message).toHaveText('Credential JSON.api_key bos olamaz.');
  await expect(orders.providers).toHaveCount(0);
  expect(storedCredentials(databasePath)).toEqual({});

  await orders.providerCredentials.fill('{"api_key": "k-41", "api_secret": "s-41"}');
  await save.click();
  await expect(orders.message).toHaveText('Fatura sağlayıcı hesabı kaydedildi.');
  await expect(orders.providers.nth(0)).toContainText('Anahtarlıkta');
  const reference = storedCredentials(databasePath)['Logo Hesabı']!;
  expect(reference).toMatch(/^keyring:v1:/);

  // An empty box passes the provider's credential check only because credentials are stored.
  await orders.providers.nth(0).getByRole('button', { name: 'Düzenle' }).click();
  await expect(orders.providerCredentials).toHaveValue('');
  await orders.providerSettings.fill('{"mode": "live"}');
  await save.click();
  await expect(orders.message).toHaveText('Fatura sağlayıcı hesabı güncellendi.');
  await expect(orders.providers.nth(0)).toContainText('1 ayar');
  await expect(orders.providers.nth(0)).toContainText('Anahtarlıkta');
  expect(storedCredentials(databasePath)).toEqual({ 'Logo Hesabı': reference });

  // New credentials that fail the check leave the stored ones and the form as they were.
  await orders.providers.nth(0).getByRole('button', { name: 'Düzenle' }).click();
  await orders.providerCredentials.fill('{"api_key": "k-42"}');
  await save.click();
  await expect(orders.message).toHaveText('Credential JSON.api_secret bos olamaz.');
  await expect(page.getByRole('heading', { name: 'Fatura Sağlayıcı Düzenle' })).toBeVisible();
  await expect(orders.providerCredentials).toHaveValue('{"api_key": "k-42"}');
  expect(storedCredentials(databasePath)).toEqual({ 'Logo Hesabı': reference });
});

test('a link send of unknown outcome waits until the user confirms sending it again', async ({ page, server }) => {
  await server.invoke('save_marketplace_account', {
    request: {
      id: null,
      marketplace_id: 3,
      name: 'Site',
      credentials: null,
      settings: JSON.stringify({ order_mode: 'live', invoice_submission_mode: 'live', base_url: shop.baseUrl }),
      is_active: true,
    },
  });
  await server.invoke('import_marketplace_orders', {});
  const overview = await server.invoke<{ recent_orders: { id: number; marketplace_order_id: string }[] }>(
    'orders_invoices_overview',
  );
  const orderId = overview.recent_orders.find((order) => order.marketplace_order_id === 'OC-2001')!.id;
  const draft = await server.invoke<{ invoice_id: number }>('create_invoice_draft_for_order', { orderId });
  await server.invoke('issue_invoice', { invoiceId: draft.invoice_id });
  // As a send cut off after it went out leaves it.
  const { path: databasePath } = await server.invoke<{ path: string }>('database_status');
  execFileSync('sqlite3', [...sqliteFold,
    databasePath,
    `UPDATE invoices SET document_url = 'https://fatura.example/1', marketplace_submission_status = 'unknown'`,
  ]);

  const frame = new AppFrame(page);
  const orders = new OrdersPage(page);
  await frame.open(server.url);
  await orders.open();
  const row = orders.invoices.nth(0);
  await expect(orders.invoiceCells(row).nth(4)).toHaveText('Sonucu bilinmiyor');
  await orders.batch('Linkleri Pazaryerine Gönder').click();
  await expect(orders.message).toHaveText('0 fatura pazaryerine gönderildi.');
  expect(shop.invoiceLinks).toEqual([]);

  const dialog = page.getByRole('dialog', { name: 'Fatura Linkini Yeniden Gönder' });
  await row.getByRole('button', { name: 'Gönder' }).click();
  await expect(dialog).toContainText('sonucu bilinmiyor; link pazaryerine ulaşmış olabilir.');
  await dialog.getByRole('button', { name: 'Vazgeç' }).click();
  await expect(dialog).toHaveCount(0);
  expect(shop.invoiceLinks).toEqual([]);

  await row.getByRole('button', { name: 'Gönder' }).click();
  await dialog.getByRole('button', { name: 'Yeniden Gönder' }).click();
  await expect(orders.message).toHaveText('Fatura linki pazaryerine gönderildi.');
  await expect(orders.invoiceCells(row).nth(4)).toHaveText('Gönderildi');
  expect(shop.invoiceLinks).toHaveLength(1);
});
