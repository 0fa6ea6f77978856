// Page object of the manual product form.

import { expect, type Locator, type Page } from '@playwright/test';

export class ManualProductPage {
  readonly heading: Locator;
  readonly form: Locator;
  readonly message: Locator;
  readonly submit: Locator;

  constructor(readonly page: Page) {
    this.heading = page.getByRole('heading', { name: 'Ürün Ekle', level: 1 });
    this.form = page.locator('.manual-product-form');
    this.message = page.getByTestId('manual-product-message');
    this.submit = this.form.getByRole('button', { name: /^(Ürün Ekle|Kaydediliyor)$/ });
  }

  async expectOpen() {
    await expect(this.heading).toBeVisible();
  }

  field(label: string): Locator {
    return this.form.getByLabel(label, { exact: true });
  }

  /** Types into a suggestion field and presses its quick-add action. */
  async quickAdd(label: 'Marka' | 'Kategori', text: string) {
    await this.field(label).fill(text);
    const noun = label === 'Marka' ? 'markasını' : 'kategorisini';
    await this.form.getByRole('button', { name: `"${text.trim()}" ${noun} ekle` }).click();
  }

  optionChoice(name: string): Locator {
    return this.form.getByRole('group', { name: 'Seçenekler' }).getByRole('button', { name, exact: true });
  }

  imageRows(): Locator {
    return this.form.getByTestId('image-row');
  }
}
