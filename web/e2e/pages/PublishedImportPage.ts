// Page object of the "Yayındaki Ürünleri İçeri Al" tab of the Trendyol management.

import { expect, type Locator, type Page } from '@playwright/test';

export class PublishedImportPage {
  readonly region: Locator;
  readonly message: Locator;
  readonly progress: Locator;
  readonly progressBar: Locator;
  readonly progressLine: Locator;
  readonly figures: Locator;
  readonly reconciliation: Locator;
  readonly items: Locator;
  readonly manualQueue: Locator;
  readonly manualRows: Locator;
  readonly manualMessage: Locator;

  constructor(readonly page: Page) {
    this.region = page.getByTestId('published-import');
    this.message = page.getByTestId('published-import-message');
    this.progress = page.getByTestId('published-import-progress');
    this.progressBar = this.progress.getByRole('progressbar');
    this.progressLine = page.getByTestId('published-import-progress-line');
    this.figures = page.getByTestId('published-import-figures');
    this.reconciliation = page.getByTestId('published-import-reconciliation');
    this.items = page.getByTestId('published-import-item');
    this.manualQueue = page.getByTestId('published-manual-queue');
    this.manualRows = page.getByTestId('published-manual-row');
    this.manualMessage = page.getByTestId('published-manual-message');
  }

  button(label: 'Önizle' | 'Ürünleri İçeri Al' | 'Sayıları Güncelle'): Locator {
    return this.region.getByRole('button', { name: label, exact: true });
  }

  /** The count card ("Toplam", "Yayında", "Satışa kapalı") of the tab's header. */
  count(label: string): Locator {
    return this.region.locator('.published-import-counts .metric-card').filter({ hasText: label }).locator('strong');
  }

  /** A figure card of the result, by its label. */
  figure(label: string): Locator {
    return this.figures.locator('.metric-card').filter({ has: this.page.getByText(label, { exact: true }) }).locator('strong');
  }

  item(name: string): Locator {
    return this.items.filter({ has: this.page.locator(`strong[title="${name}"]`) });
  }

  /** The manual-match row of a listing, by its barcode. */
  manualRow(barcode: string): Locator {
    return this.manualRows.filter({ hasText: `Barkod: ${barcode} ·` });
  }

  async expectMessage(text: string | RegExp) {
    await expect(this.message).toHaveText(text);
  }
}
