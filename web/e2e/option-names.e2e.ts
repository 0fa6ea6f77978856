// An imported product keeps its variants' option names through the product dialog: an
// import leaves the product's own option fields empty, and a save that changes only the
// price, or another master field, must not read that as "no options". The names show, and
// change, in the variant dialog.

import { expect, test } from './fixtures';
import { createFeedSource } from './feedSource';
import { startXmlFeed } from './fakes/xmlFeed';
import { AppFrame } from './pages/AppFrame';
import { ProductPoolPage } from './pages/ProductPoolPage';
import { XmlSourcesPage } from './pages/XmlSourcesPage';

const FEED = `<?xml version="1.0" encoding="UTF-8"?>
<Urunler><Urun><UrunKodu>B-2001</UrunKodu><UrunAdi>Keten Gömlek</UrunAdi><Marka>Nike</Marka>
<Kategori>Giyim &gt; Kadın Giyim</Kategori><ParaBirimi>TL</ParaBirimi>
<Varyantlar>
<Varyant><VaryantKodu>B-2001-S</VaryantKodu><StokKodu>KG-S</StokKodu><Renk>Beyaz</Renk><Beden>S</Beden><Fiyat>549,90</Fiyat><Stok>5</Stok></Varyant>
<Varyant><VaryantKodu>B-2001-M</VaryantKodu><StokKodu>KG-M</StokKodu><Renk>Beyaz</Renk><Beden>M</Beden><Fiyat>549,90</Fiyat><Stok>3</Stok></Varyant>
</Varyantlar></Urun></Urunler>`;

const FIELDS: [string, string][] = [
  ['UrunKodu', 'external_product_code'],
  ['UrunAdi', 'name'],
  ['Marka', 'brand'],
  ['Kategori', 'category_path'],
  ['ParaBirimi', 'currency'],
  ['Varyantlar/Varyant/VaryantKodu', 'external_variant_code'],
  ['Varyantlar/Varyant/StokKodu', 'sku'],
  ['Varyantlar/Varyant/Renk', 'option_1_value'],
  ['Varyantlar/Varyant/Beden', 'option_2_value'],
  ['Varyantlar/Varyant/Fiyat', 'sale_price'],
  ['Varyantlar/Varyant/Stok', 'stock_quantity'],
];

interface Variant {
  sku: string;
  sale_price: number;
  option_1_name: string | null;
  option_1_value: string | null;
  option_2_name: string | null;
  option_2_value: string | null;
}

test('saving an imported product keeps its variants option names, which the variant dialog shows and renames', async ({
  page,
  server,
}) => {
  test.setTimeout(90_000);
  const feed = await startXmlFeed(FEED);
  try {
    await createFeedSource(server, { supplier: 'Kuzey Tekstil', name: 'Kuzey XML', url: feed.url, fields: FIELDS });
    const frame = new AppFrame(page);
    const xml = new XmlSourcesPage(page);
    const pool = new ProductPoolPage(page);
    const options = async () =>
      (await server.invoke<Variant[]>('list_product_variants', { productId: 1 })).map(
        (v) => `${v.sku} ${v.option_1_name}=${v.option_1_value} ${v.option_2_name}=${v.option_2_value}`,
      );
    const imported = ['KG-S Renk=Beyaz Beden=S', 'KG-M Renk=Beyaz Beden=M'];
    await frame.open(server.url);
    await xml.open();
    await xml.importSource('Kuzey XML', { approveTemplate: true });
    expect(await options()).toEqual(imported);

    // The product's own option fields are empty; they show the names the variants carry.
    await pool.open();
    await pool.rowButton('Keten Gömlek', 'Düzenle').click();
    await expect(pool.field('Seçenek 1')).toHaveValue('');
    await expect(pool.field('Seçenek 1')).toHaveAttribute('placeholder', 'Varyantlarda: Renk');
    await expect(pool.field('Seçenek 2')).toHaveAttribute('placeholder', 'Varyantlarda: Beden');

    // Only the price changes: the first variant keeps its names.
    await pool.field('Satış fiyatı').fill('499,90');
    await pool.dialogButton('Ürünü Kaydet').click();
    await expect(pool.dialog).toHaveCount(0);
    expect(await options()).toEqual(imported);
    expect((await server.invoke<Variant[]>('list_product_variants', { productId: 1 }))[0]?.sale_price).toBe(499.9);

    // A master field changes with the option fields left empty: every variant keeps them.
    await pool.rowButton('Keten Gömlek', 'Düzenle').click();
    await pool.field('Garanti süresi').fill('24');
    await pool.dialogButton('Ürünü Kaydet').click();
    await expect(pool.dialog).toHaveCount(0);
    expect(await options()).toEqual(imported);

    // The variant dialog shows the names beside the values and renames its own.
    await pool.rowButton('Keten Gömlek', 'Varyantlar').click();
    const variantList = page.getByRole('dialog', { name: 'Varyantlar' });
    await expect(variantList.locator('.variant-table tbody tr').nth(1)).toContainText('Renk: Beyaz / Beden: M');
    await variantList.locator('.variant-table tbody tr').filter({ hasText: 'KG-M' }).getByRole('button', { name: 'Düzenle' }).click();
    const variantForm = page.getByRole('dialog', { name: 'Varyant Düzenle' });
    await expect(variantForm.getByLabel('Seçenek 1 adı', { exact: true })).toHaveValue('Renk');
    await expect(variantForm.getByLabel('Seçenek 2 adı', { exact: true })).toHaveValue('Beden');
    await expect(variantForm.getByLabel('Beden', { exact: true })).toHaveValue('M');
    await variantForm.getByLabel('Seçenek 2 adı', { exact: true }).fill('Numara');
    await expect(variantForm.getByLabel('Numara', { exact: true })).toHaveValue('M');
    await variantForm.getByRole('button', { name: 'Değişiklikleri Kaydet' }).click();
    await expect(variantForm).toHaveCount(0);
    await expect(variantList.locator('.variant-table tbody tr').filter({ hasText: 'KG-M' })).toContainText('Renk: Beyaz / Numara: M');
    expect(await options()).toEqual(['KG-S Renk=Beyaz Beden=S', 'KG-M Renk=Beyaz Numara=M']);
  } finally {
    await feed.close();
  }
});
