// Page object of the readiness tab of the Trendyol management.

import { expect, type Locator, type Page } from '@playwright/test';

export class ReadinessPage {
  readonly tab: Locator;
  readonly message: Locator;
  readonly bulkResult: Locator;

  constructor(readonly page: Page) {
    this.tab = page.getByTestId('readiness-tab');
    this.message = page.getByTestId('readiness-message');
    this.bulkResult = page.getByTestId('readiness-bulk-result');
  }

  row(name: string): Locator {
    return this.tab.getByTestId('readiness-row').filter({ hasText: name });
  }

  /** The button that follows one of a row's reasons to its fix. */
  fix(name: string, reason: string): Locator {
    return this.row(name).locator('.readiness-issue').filter({ hasText: reason }).getByRole('button');
  }

  stat(label: string): Locator {
    return this.tab.locator('.product-readiness-stat').filter({ hasText: label }).locator('strong');
  }

  /** Ticks the page's ready products and queues them for publishing. */
  async queueReady() {
    await this.tab.getByLabel('Bu sayfadaki hazır ürünleri seç').check();
    await this.tab.getByRole('button', { name: 'Seçilenleri Kuyruğa Al' }).click();
  }

  async recheck() {
    await this.tab.getByRole('button', { name: 'Yeniden Kontrol Et' }).click();
    await expect(this.tab.getByRole('button', { name: 'Yeniden Kontrol Et' })).toBeEnabled();
  }
}
