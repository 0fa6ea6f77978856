// Page object of the price/stock change report.

import { expect, type Locator, type Page } from '@playwright/test';

export class PriceStockReportPage {
  readonly heading: Locator;
  readonly message: Locator;
  readonly figures: Locator;
  readonly table: Locator;
  readonly enqueueResult: Locator;

  constructor(readonly page: Page) {
    this.heading = page.getByRole('heading', { name: 'XML Fiyat/Stok Raporu', exact: true });
    this.message = page.getByTestId('price-stock-message');
    this.figures = page.getByRole('region', { name: 'Fiyat stok değişim metrikleri' });
    this.table = page.getByRole('region', { name: 'Değişimler', exact: true });
    this.enqueueResult = page.getByRole('region', { name: 'Kuyruğa Alma Sonucu' });
  }

  async open() {
    await this.page.getByRole('navigation', { name: 'Ana menü' }).getByRole('button', { name: 'Fiyat/Stok Raporu' }).click();
    await expect(this.heading).toBeVisible();
  }

  figure(label: string): Locator {
    return this.figures.locator('.metric-card').filter({ has: this.page.getByText(label, { exact: true }) }).locator('strong');
  }

  filter(label: 'XML Kaynağı' | 'Durum' | 'Değişim tipi'): Locator {
    return this.page.getByRole('region', { name: 'Filtreler' }).getByLabel(label);
  }

  /** The rows of the table (one per change). */
  rows(): Locator {
    return this.table.locator('.price-stock-table-row');
  }

  /** What the marketplace did with a row's change (the last column). */
  result(row: Locator): Locator {
    return row.locator('.marketplace-result-cell');
  }

  row(changeId: number): Locator {
    return this.table.getByRole('group', { name: `Değişim #${changeId}`, exact: true });
  }

  tick(changeId: number): Locator {
    return this.row(changeId).getByRole('checkbox');
  }

  button(name: string): Locator {
    return this.table.getByRole('button', { name, exact: true });
  }

  history(changeId: number): Locator {
    return this.page.getByRole('region', { name: `Değişim #${changeId} gönderim geçmişi` });
  }
}
