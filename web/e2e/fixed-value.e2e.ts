// A required attribute the supplier's feed does not carry: its readiness reason offers the
// source's fixed value beside the attribute mapping, the value is saved on the source's
// field mapping, and the next import gives it to the product, which turns ready.

import { expect, test } from './fixtures';
import { startTrendyol, type FakeTrendyol } from './fakes/trendyol';
import { startXmlFeed } from './fakes/xmlFeed';
import { AppFrame } from './pages/AppFrame';
import { MarketplacesPage } from './pages/MarketplacesPage';
import { ReadinessPage } from './pages/ReadinessPage';
import { KADIN_GIYIM_ATTRIBUTES, createKetenSource, mapTrendyolAttributes, saveTrendyolDraft } from './trendyolSetup';

test.use({ keyring: true });

const SELLER = '895613';
const KEY = 'ty-key-123';
const SECRET = 'ty-secret-456';

/** One size M shirt whose feed gives no colour. */
const FEED =
  '<?xml version="1.0" encoding="UTF-8"?><Urunler><Urun><UrunKodu>K1</UrunKodu><UrunAdi>Keten Gömlek</UrunAdi>' +
  '<Fiyat>499.90</Fiyat><Stok>7</Stok><Marka>Nike</Marka><Kategori>Giyim &gt; Kadın Giyim</Kategori>' +
  '<StokKodu>K1-SKU</StokKodu><Barkod>8690000000012</Barkod><Beden>M</Beden>' +
  '<Resim>https://cdn.example.com/k1.jpg</Resim></Urun></Urunler>';

let trendyol: FakeTrendyol;

test.beforeEach(async () => {
  trendyol = await startTrendyol({
    supplierId: SELLER,
    apiKey: KEY,
    apiSecret: SECRET,
    categories: [{ id: 100, name: 'Giyim', subCategories: [{ id: 101, name: 'Kadın Giyim', subCategories: [] }] }],
    brands: [{ id: 5001, name: 'Nike' }],
    categoryAttributes: KADIN_GIYIM_ATTRIBUTES,
  });
});

test.afterEach(async () => {
  await trendyol.close();
});

test('a colour the feed lacks is mended by the source fixed value from its readiness reason', async ({ page, server }) => {
  const feed = await startXmlFeed(FEED);
  try {
    const source = await createKetenSource(server, feed.url);
    await server.invoke('import_xml_source', { sourceId: source.id });
    await saveTrendyolDraft(server, trendyol.baseUrl);
    const frame = new AppFrame(page);
    const marketplaces = new MarketplacesPage(page);
    const readiness = new ReadinessPage(page);
    await frame.open(server.url);
    await frame.navEntry('Pazaryerleri').click();
    await marketplaces.openTrendyol();
    await marketplaces.connect({ seller: SELLER, key: KEY, secret: SECRET });
    await marketplaces.expectMessage('API bilgileri doğrulandı. Varsayılan ayarları tamamlayın.');
    await marketplaces.saveDefaults({ cargo: '10', desi: '2', vat: '20' });
    await mapTrendyolAttributes(server, ['M']);
    await server.invoke('save_brand_mapping', {
      request: { marketplace_id: 1, source_brand: 'Nike', marketplace_brand_id: '5001' },
    });

    await marketplaces.tab('Gönderim Hazırlığı').click();
    await readiness.recheck();
    const reason = 'Zorunlu attribute kaynak değeri eksik: Renk.';
    const issue = readiness.row('Keten Gömlek').locator('.readiness-issue').filter({ hasText: reason });
    await expect(issue.getByRole('button')).toHaveText(['Katalog Eşleştirme’ye Git', 'Sabit Değer Gir']);

    await issue.getByRole('button', { name: 'Sabit Değer Gir' }).click();
    const dialog = page.getByRole('dialog', { name: 'Sabit Değer Gir' });
    await expect(dialog).toContainText('Zorunlu özellik: Renk');
    await expect(dialog.getByLabel('XML kaynağı')).toHaveValue(String(source.id));
    // The field the colour is mapped to stands chosen; the save waits for a value.
    await expect(dialog.getByLabel('Alan')).toHaveValue('option_1_value');
    const save = dialog.getByRole('button', { name: 'Sabit Değeri Kaydet' });
    await expect(save).toBeDisabled();
    await dialog.getByLabel('Sabit değer').fill('  Beyaz ');
    await save.click();
    await expect(dialog).toBeHidden();
    await expect(readiness.message).toHaveText(
      'Keten XML kaynağında Renk için sabit değer kaydedildi: Beyaz. Kaynak yeniden içe aktarıldığında ürünlere yazılır.',
    );

    // The rest of the source's mappings stand; the colour tag keeps its path and gains the value.
    const rows = await server.invoke<{ target_field: string; source_field_path: string; default_value: string | null }[]>(
      'list_field_mappings',
      { xmlSourceId: source.id },
    );
    expect(rows).toHaveLength(11);
    expect(rows.find((row) => row.target_field === 'option_1_value')).toMatchObject({
      source_field_path: '/Urunler/Urun/Renk',
      default_value: 'Beyaz',
    });

    await server.invoke('import_xml_source', { sourceId: source.id });
    await readiness.recheck();
    await expect(readiness.row('Keten Gömlek')).toContainText('Trendyol gönderimi için temel kontroller tamam.');
  } finally {
    await feed.close();
  }
});
