// Brands, categories and options are listed as a Turkish reader sorts them: ç after c,
// ı before i, ö after o, ş after s, ü after u, whatever order they were saved in.

import { expect, test } from './fixtures';
import { AppFrame } from './pages/AppFrame';

test('brands, categories and options are listed in Turkish alphabetical order', async ({ page, server }) => {
  for (const name of ['Ünlü', 'Şahin', 'Zara', 'Öztürk', 'İpek', 'Işık', 'Çağdaş', 'Güneş', 'Cem']) {
    await server.invoke('save_local_brand', { request: { name } });
  }
  await server.invoke('save_local_category', { request: { name: 'Aksesuar' } });
  const [root] = await server.invoke<{ id: number; full_path: string }[]>('search_local_categories', { query: 'Aksesuar' });
  for (const name of ['Eşarp', 'Şal', 'Çanta', 'Cüzdan']) {
    await server.invoke('save_local_category', { request: { name, parent_id: root!.id } });
  }
  for (const name of ['Uzunluk', 'Renk', 'Ölçü', 'Şekil', 'Beden', 'Çap']) {
    await server.invoke('save_local_option', { request: { name } });
  }

  const frame = new AppFrame(page);
  await frame.open(server.url);
  await frame.navEntry('Markalar').click();
  await expect(page.locator('[data-testid^="brand-row-"]').first()).toBeVisible();
  await expect(page.locator('[data-testid^="brand-row-"] td:first-child')).toHaveText([
    'Cem', 'Çağdaş', 'Güneş', 'Işık', 'İpek', 'Öztürk', 'Şahin', 'Ünlü', 'Zara',
  ]);

  await frame.navEntry('Kategoriler').click();
  await expect(page.locator('[data-testid^="category-row-"] td:first-child')).toHaveText([
    'Aksesuar', 'Aksesuar > Cüzdan', 'Aksesuar > Çanta', 'Aksesuar > Eşarp', 'Aksesuar > Şal',
  ]);

  // The seeded options join the list in the same order.
  await frame.navEntry('Seçenekler').click();
  const names = await page.locator('.local-option-card h3').allTextContents();
  expect(names.filter((name) => ['Uzunluk', 'Renk', 'Ölçü', 'Şekil', 'Beden', 'Çap'].includes(name))).toEqual([
    'Beden', 'Çap', 'Ölçü', 'Renk', 'Şekil', 'Uzunluk',
  ]);
  const sorted = [...names].sort((a, b) => a.localeCompare(b, 'tr'));
  expect(names).toEqual(sorted);
});
