// Page object of the exports view.

import { expect, type Locator, type Page } from '@playwright/test';

export class ExportsPage {
  readonly heading: Locator;
  readonly message: Locator;
  readonly format: Locator;
  readonly layout: Locator;
  readonly search: Locator;
  readonly status: Locator;
  readonly exportButton: Locator;
  readonly result: Locator;
  readonly rows: Locator;
  readonly path: Locator;

  constructor(readonly page: Page) {
    this.heading = page.getByRole('heading', { name: 'Dışa Aktarım', level: 1 });
    this.message = page.getByTestId('export-message');
    this.format = page.getByLabel('Format');
    this.layout = page.getByLabel('Dosya düzeni');
    this.search = page.getByLabel('Arama filtresi');
    this.status = page.getByLabel('Ürün durumu');
    this.exportButton = page.getByRole('button', { name: /(dışa aktar|hazırlanıyor)$/ });
    this.result = page.getByTestId('export-result');
    this.rows = page.getByTestId('export-rows');
    this.path = page.getByTestId('export-path');
  }

  async open() {
    await this.page.getByRole('navigation', { name: 'Ana menü' }).getByRole('button', { name: 'Dışa Aktarım' }).click();
    await expect(this.heading).toBeVisible();
  }

  async exportWith(options: { format?: 'csv' | 'xlsx'; layout?: string; search?: string; status?: string }) {
    if (options.format) await this.format.selectOption(options.format);
    if (options.layout) await this.layout.selectOption(options.layout);
    if (options.search !== undefined) await this.search.fill(options.search);
    if (options.status !== undefined) await this.status.selectOption(options.status);
    await this.exportButton.click();
  }
}
