// Page object of the publication matrix ("Yayın Yönetimi").

import { expect, type Locator, type Page } from '@playwright/test';

export class PublicationsPage {
  readonly heading: Locator;
  readonly message: Locator;

  constructor(readonly page: Page) {
    this.heading = page.getByRole('heading', { name: 'Yayın Yönetimi', level: 1 });
    this.message = page.getByTestId('publication-message');
  }

  async open() {
    await this.page.getByRole('navigation', { name: 'Ana menü' }).getByRole('button', { name: 'Yayın Yönetimi' }).click();
    await expect(this.heading).toBeVisible();
  }

  /** The cell of a product on a marketplace. */
  cell(productId: number, marketplaceId: number): Locator {
    return this.page.getByTestId(`cell-${productId}-${marketplaceId}`);
  }

  /** A figure of a cell ("Pazaryeri fiyatı", "Pazaryeri stok", "Son yayın"). */
  cellFigure(productId: number, marketplaceId: number, label: string): Locator {
    return this.cell(productId, marketplaceId).locator('dt', { hasText: label }).locator('xpath=following-sibling::dd[1]');
  }
}
