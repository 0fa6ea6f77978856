// Page object of the catalogue mapping view.

import { expect, type Locator, type Page } from '@playwright/test';

export class CatalogMappingPage {
  readonly message: Locator;
  readonly syncButton: Locator;
  readonly syncProgress: Locator;

  constructor(readonly page: Page) {
    this.message = page.getByTestId('catalog-mapping-message');
    this.syncButton = page.getByRole('region', { name: 'Pazaryeri seçimi' }).getByRole('button');
    this.syncProgress = page.getByRole('status', { name: 'Katalog önbelleği ilerlemesi' });
  }

  form(name: string): Locator {
    return this.page.getByRole('form', { name }).or(this.page.getByRole('region', { name }));
  }

  table(title: string): Locator {
    return this.page.getByRole('region', { name: title }).locator('tbody');
  }

  async chooseMarketplace(name: string) {
    await this.page.getByRole('region', { name: 'Pazaryeri seçimi' }).getByLabel('Pazaryeri').selectOption({ label: name });
  }

  async expectMessage(text: string) {
    await expect(this.message).toHaveText(text);
  }
}
