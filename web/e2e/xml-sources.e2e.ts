// The XML sources view: saved sources, the policy form and the deletions.

import { expect, test, type TestServer } from './fixtures';
import { AppFrame } from './pages/AppFrame';
import { XmlSourcesPage } from './pages/XmlSourcesPage';

interface Row {
  id: number;
}

/** A supplier with one URL source and its name field mapped, made through the commands. */
async function seedSource(server: TestServer, name: string, url: string, supplier = 'Örnek Tedarik') {
  const { id: supplierId } = await server.invoke<Row>('create_supplier', { request: { name: supplier } });
  const source = await server.invoke<Row>('create_xml_source', {
    request: {
      supplier_id: supplierId,
      name,
      source_type: 'url',
      source_url: url,
      file_path: null,
      product_node_path: 'urunler.urun',
      variant_mode: 'single',
      group_code_field: null,
    },
  });
  await server.invoke('save_field_mappings', {
    request: {
      xml_source_id: source.id,
      mappings: [{ source_field_path: 'urunler/urun/ad', target_field: 'name', transform_type: null, default_value: null, is_required: true }],
    },
  });
  return source;
}

test('saved sources show their figures, state and detail within the page', async ({ page, server }) => {
  const long = 'Ş'.repeat(250); // the longest name a source may have
  await seedSource(server, 'Yaz Koleksiyonu XML', 'http://127.0.0.1:9/yaz.xml');
  await seedSource(server, long, `http://127.0.0.1:9/${'u'.repeat(300)}.xml`, 'Uzun Tedarik');
  const frame = new AppFrame(page);
  const xml = new XmlSourcesPage(page);
  await page.setViewportSize({ width: 1120, height: 720 });
  await frame.open(server.url);
  await xml.open();

  await expect(xml.figure('XML tedarikçisi')).toHaveText('2');
  await expect(xml.figure('Aktif XML kaynak')).toHaveText('2');
  await expect(xml.figure('Toplam XML kaynak')).toHaveText('2');
  await expect(xml.card(long).getByTitle(long)).toBeVisible();
  expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(1120);
  const card = xml.card('Yaz Koleksiyonu XML');
  await expect(card.locator('.xml-source-avatar')).toHaveText('ÖR');
  await expect(card).toContainText('http://127.0.0.1:9/yaz.xml');
  await expect(card).toHaveClass(/\bsetup\b/);
  await expect(xml.state('Yaz Koleksiyonu XML')).toContainText('Aktarıma hazır');
  await expect(xml.state('Yaz Koleksiyonu XML').getByRole('button', { name: 'Ürünleri Aktar' })).toBeEnabled();
  await expect(card).toContainText('Eksik ürün: 2 gün sonra stok 0 + pasife al / Fiyat-stok: fiyat+stok');
  await expect(card).toContainText('Tekil ürün');

  await card.getByRole('button', { name: 'Detay', exact: true }).click();
  const detail = xml.detail('Yaz Koleksiyonu XML');
  await expect(detail).toContainText('Bu XML kaynağı için henüz ürün aktarımı yapılmadı.');
  await expect(detail.locator('.xml-source-recommended-action')).toContainText('İlk ürün aktarımını başlat');
  await card.getByRole('button', { name: 'Detayı Kapat' }).click();
  await expect(detail).toHaveCount(0);

  // One detail panel at a time; it too keeps a long name inside the page.
  await xml.card(long).getByRole('button', { name: 'Detay', exact: true }).click();
  await expect(xml.detail(long)).toBeVisible();
  expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(1120);
});

test('the policy form refuses values out of range and saves valid ones', async ({ page, server }) => {
  await seedSource(server, 'Politika XML', 'http://127.0.0.1:9/politika.xml');
  const sent: string[] = [];
  page.on('request', (request) => {
    if (request.url().includes('/ipc/update_xml_source_missing_policy')) sent.push(request.postData() ?? '');
  });
  const frame = new AppFrame(page);
  const xml = new XmlSourcesPage(page);
  await frame.open(server.url);
  await xml.open();
  await xml.more('Politika XML', 'Politika');
  await expect(xml.policyModal).toBeVisible();
  await expect(xml.policyNumber('Bekleme süresi')).toHaveValue('2');
  // A new source gives no quantity for "in stock": the field is empty, not 1.
  await expect(xml.policyNumber('Stok yerine')).toHaveValue('');

  // Out of range: the browser's form constraints keep the form from being sent.
  const save = xml.policyModal.getByRole('button', { name: 'Politikayı Kaydet' });
  for (const [label, value] of [
    ['Bekleme süresi', '31'],
    ['Ani düşüş güvenlik eşiği %', '9'],
    ['Kontrol aralığı', '10081'],
  ] as const) {
    const field = xml.policyNumber(label);
    const before = await field.inputValue();
    await field.fill(value);
    await save.click();
    expect(await field.evaluate((el) => (el as HTMLInputElement).validity.valid), label).toBe(false);
    await field.fill(before);
  }
  await expect(xml.policyModal).toBeVisible();
  expect(sent).toEqual([]);

  // A changed setting is asked about before Escape throws it away.
  await xml.policyNumber('Bekleme süresi').fill('5');
  await page.keyboard.press('Escape');
  const question = xml.policyModal.getByRole('group', { name: 'Kaydedilmemiş değişiklikler' });
  await expect(question).toBeVisible();
  await question.getByRole('button', { name: 'Düzenlemeye Dön' }).click();
  await expect(xml.policyNumber('Bekleme süresi')).toHaveValue('5');
  await xml.policyNumber('Bekleme süresi').fill('2');

  // A blank field passes the constraints, goes as null and the refusal shows in the dialog.
  await xml.policyNumber('Bekleme süresi').fill('');
  await save.click();
  await expect(xml.policyModal.getByRole('alert')).not.toBeEmpty();
  expect(JSON.parse(sent[0]!).request.missing_grace_days).toBeNull();
  expect(JSON.parse(sent[0]!).request.in_stock_quantity).toBeNull();

  // The two missing-product ticks follow the policy choice.
  await xml.policyModal.getByRole('combobox', { name: /^Politika/ }).selectOption('report_only');
  await expect(xml.policyModal.getByLabel('Eksik ürünleri pasife al')).toBeDisabled();
  await xml.policyModal.getByRole('combobox', { name: /^Politika/ }).selectOption('passive_stock_zero_after_grace');
  await xml.policyNumber('Bekleme süresi').fill('5');
  await xml.policyModal.getByLabel('Eksik ürünleri pasife al').uncheck();
  await xml.policyModal.getByLabel('Fiyat/Stok politikası').selectOption('stock_only');
  await xml.policyModal.getByLabel('Bu XML için otomatik fiyat/stok kontrolü yap').check();
  await xml.policyNumber('Kontrol aralığı').fill('60');
  await xml.policyNumber('Stok yerine').fill('3');
  await save.click();
  await expect(xml.policyModal).toHaveCount(0);
  expect(JSON.parse(sent.at(-1)!).request.in_stock_quantity).toBe(3);
  await xml.expectMessage('Eksik ürün politikası kaydedildi.');
  await expect(xml.card('Politika XML')).toContainText(
    'Eksik ürün: 5 gün sonra stok 0 / Fiyat-stok: sadece stok / Otomatik: 60 dk',
  );
});

test('deleting a source keeps its products by default; a source already gone is reported', async ({ page, server }) => {
  await seedSource(server, 'Silinecek XML', 'http://127.0.0.1:9/sil.xml');
  const gone = await seedSource(server, 'Kaybolan XML', 'http://127.0.0.1:9/kayip.xml', 'Başka Tedarik');
  const frame = new AppFrame(page);
  const xml = new XmlSourcesPage(page);
  await frame.open(server.url);
  await xml.open();
  await expect(xml.figure('XML tedarikçisi')).toHaveText('2');

  // A source without products cannot have its products deleted.
  const card = xml.card('Silinecek XML');
  await card.locator('details.xml-source-more summary').click();
  await expect(card.getByRole('button', { name: 'Ürünleri Sil', exact: true })).toBeDisabled();
  await card.getByRole('button', { name: 'Sil', exact: true }).click();
  await expect(xml.deleteModal).toBeVisible();
  await expect(xml.deleteModal.getByLabel('Ürünleri koru')).toBeChecked();
  await expect(xml.deleteModal.getByLabel('Bu XML kaynağından gelen 0 ürünü de sil')).toBeDisabled();
  await page.keyboard.press('Escape');
  await expect(xml.deleteModal).toHaveCount(0);

  await card.getByRole('button', { name: 'Sil', exact: true }).click();
  await xml.deleteModal.getByRole('button', { name: 'Sil', exact: true }).click();
  await expect(xml.deleteModal).toHaveCount(0);
  await xml.expectMessage('XML şablonu silindi.');
  await expect(card).toHaveCount(0);

  // The second source is deleted elsewhere while its dialog is open.
  await xml.more('Kaybolan XML', 'Sil');
  await server.invoke('delete_xml_source', { request: { id: gone.id, delete_products: false } });
  await xml.deleteModal.getByRole('button', { name: 'Sil', exact: true }).click();
  await xml.expectMessage('XML şablonu bulunamadı.');
  await expect(xml.savedPanel).toContainText('Henüz XML kaynağı yok.');
  await expect(xml.figure('Toplam XML kaynak')).toHaveText('0');
});
