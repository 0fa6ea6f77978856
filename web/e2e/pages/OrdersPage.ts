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
  readonly invoices: Locator;
  readonly providers: Locator;
  readonly providerForm: Locator;
  readonly providerCode: Locator;
  readonly providerName: Locator;
  readonly providerCredentials: Locator;
  readonly providerSettings: Locator;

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
    this.invoices = page.getByTestId('invoice-row');
    this.providers = page.getByRole('region', { name: 'Kayıtlı Sağlayıcılar' }).locator('.provider-table-row');
    this.providerForm = page.locator('form.invoice-provider-panel');
    this.providerCode = this.providerForm.getByRole('combobox', { name: /^Sağlayıcı/ });
    this.providerName = this.providerForm.getByLabel('Hesap adı');
    this.providerCredentials = this.providerForm.getByLabel('Kimlik bilgileri');
    this.providerSettings = this.providerForm.getByLabel('Sağlayıcı ayarları');
  }

  /** A button of the invoice batch actions. */
  batch(name: string): Locator {
    return this.page.locator('.invoice-actions').getByRole('button', { name });
  }

  /** An invoice row's cells: number, marketplace, provider, status, submission. */
  invoiceCells(row: Locator): Locator {
    return row.locator(':scope > span');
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
