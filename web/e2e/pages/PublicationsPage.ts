// Page object of the publication matrix ("Yayın Yönetimi").

import { expect, type Locator, type Page } from '@playwright/test';

export class PublicationsPage {
  readonly heading: Locator;
  readonly message: Locator;
  /** "Görünüm: ilk 200 / 1.240 ürün": the rows the page shows of those the filters keep. */
  readonly window: Locator;
  readonly filters: Locator;

  constructor(readonly page: Page) {
    this.heading = page.getByRole('heading', { name: 'Yayın Yönetimi', level: 1 });
    this.message = page.getByTestId('publication-message');
    this.window = page.getByTestId('matrix-window');
    this.filters = page.getByRole('group', { name: 'Yayın durumu filtresi' });
  }

  async open() {
    await this.page.getByRole('navigation', { name: 'Ana menü' }).getByRole('button', { name: 'Yayın Yönetimi' }).click();
    await expect(this.heading).toBeVisible();
  }

  /** A status pill ("Hatalı gönderim 16"). */
  pill(label: string): Locator {
    return this.filters.getByRole('button', { name: new RegExp(`^${label} `) });
  }

  /** Searches the whole catalogue. */
  async search(text: string) {
    await this.page.getByRole('searchbox', { name: 'Ürün ara' }).fill(text);
    await this.page.getByRole('button', { name: 'Ara', exact: true }).click();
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
