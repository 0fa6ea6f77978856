// Page object of the local master data pages (brands, categories, options).

import { expect, type Locator, type Page } from '@playwright/test';

export class LocalCatalogPage {
  readonly message: Locator;
  readonly dialog: Locator;

  constructor(readonly page: Page) {
    this.message = page.getByTestId('local-catalog-message');
    this.dialog = page.getByRole('dialog');
  }

  async expectMessage(text: string) {
    await expect(this.message).toHaveText(text);
  }

  panel(name: string): Locator {
    return this.page.getByRole('region', { name });
  }

  row(text: string): Locator {
    return this.page
      .locator('.local-catalog-table tbody tr')
      .filter({ has: this.page.getByRole('cell', { name: text, exact: true }) });
  }

  async addBrand(name: string) {
    await this.panel('Marka Ekle').getByLabel('Marka adı').fill(name);
    await this.panel('Marka Ekle').getByRole('button', { name: 'Kaydet' }).click();
  }

  async renameBrand(from: string, to: string) {
    await this.row(from).getByRole('button', { name: 'Düzenle' }).click();
    await this.page.getByLabel('Marka adı düzenle').fill(to);
    await this.page.locator('.local-catalog-table').getByRole('button', { name: 'Kaydet' }).click();
  }

  async addCategory(name: string, parent = 'Ana kategori') {
    const form = this.panel('Kategori Ekle');
    await form.getByLabel('Üst kategori').selectOption({ label: parent });
    await form.getByLabel('Kategori adı').fill(name);
    await form.getByRole('button', { name: 'Kaydet' }).click();
  }

  async editCategory(path: string) {
    await this.row(path).getByRole('button', { name: 'Düzenle' }).click();
    return this.page.getByLabel('Üst kategori düzenle');
  }

  async addOption(name: string) {
    await this.panel('Seçenek Sözlüğü').getByLabel('Seçenek adı').fill(name);
    await this.page.getByRole('button', { name: 'Seçenek Kaydet' }).click();
  }

  async addValue(option: string, value: string) {
    await this.panel('Seçenek Sözlüğü').getByLabel('Seçenek', { exact: true }).selectOption({ label: option });
    await this.panel('Seçenek Sözlüğü').getByLabel('Değer').fill(value);
    await this.page.getByRole('button', { name: 'Değer Kaydet' }).click();
  }

  optionCard(name: string): Locator {
    return this.page.locator('.local-option-card').filter({ has: this.page.getByRole('heading', { name, exact: true }) });
  }
}
