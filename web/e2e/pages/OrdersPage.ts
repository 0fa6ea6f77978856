// Page object of the orders and invoices view.

import { expect, type Locator, type Page } from '@playwright/test';

export class OrdersPage {
  readonly heading: Locator;
  readonly message: Locator;
  readonly importButton: Locator;
  readonly daysBack: Locator;
  readonly limit: Locator;
  readonly progress: Locator;
  readonly orders: Locator;
  readonly detail: Locator;
  readonly lines: Locator;
  readonly search: Locator;
  readonly metrics: Locator;

  constructor(readonly page: Page) {
    this.heading = page.getByRole('heading', { name: 'Siparişler', level: 1 });
    this.message = page.getByTestId('orders-message');
    this.importButton = page.getByRole('button', { name: 'Siparişleri İçeri Al' });
    this.daysBack = page.getByLabel('Tarih aralığı');
    this.limit = page.getByLabel('Maksimum kayıt');
    this.progress = page.getByTestId('orders-progress');
    this.orders = page.getByLabel('Siparişler', { exact: true }).locator('.order-card-row');
    this.detail = page.getByLabel('Sipariş detayı');
    this.lines = page.getByLabel('Sipariş kalemleri').locator('li');
    this.search = page.getByLabel('Sipariş ara');
    this.metrics = page.getByLabel('Sipariş ve fatura metrikleri');
  }

  async open() {
    await this.page.getByRole('navigation', { name: 'Ana menü' }).getByRole('button', { name: 'Siparişler' }).click();
    await expect(this.heading).toBeVisible();
  }

  metric(label: string): Locator {
    return this.metrics.locator('.metric-card', { hasText: label }).locator('strong');
  }

  async importOrders(options: { days?: string; limit?: string }) {
    if (options.days) await this.daysBack.selectOption(options.days);
    if (options.limit !== undefined) await this.limit.fill(options.limit);
    await this.importButton.click();
  }
}
