// Page object of the marketplace accounts view and its Trendyol management.

import { expect, type Locator, type Page } from '@playwright/test';

export class MarketplacesPage {
  readonly message: Locator;
  readonly connectionForm: Locator;
  readonly defaultsForm: Locator;
  readonly tabs: Locator;
  readonly accountState: Locator;
  readonly logs: Locator;

  constructor(readonly page: Page) {
    this.message = page.getByTestId('account-message');
    this.connectionForm = page.getByRole('form', { name: 'Bağlantı Bilgileri' });
    this.defaultsForm = page.getByRole('form', { name: 'Trendyol Varsayılanları' });
    this.tabs = page.getByRole('navigation', { name: 'Trendyol yönetimi' });
    this.accountState = page.getByTestId('account-state');
    this.logs = page.getByRole('region', { name: 'Pazaryeri Logları' });
  }

  channel(code: string): Locator {
    return this.page.getByTestId(`channel-${code}`);
  }

  tab(label: string): Locator {
    return this.tabs.getByRole('button', { name: label, exact: true });
  }

  async openTrendyol() {
    await this.channel('trendyol').getByRole('button').click();
  }

  /** Fills the connection form and submits it. */
  async connect(fields: { name?: string; seller?: string; key: string; secret: string }) {
    const form = this.connectionForm;
    if (fields.name !== undefined) await form.getByLabel('Hesap adı').fill(fields.name);
    if (fields.seller !== undefined) await form.getByLabel('Trendyol satıcı numarası').fill(fields.seller);
    await form.getByLabel('Trendyol API anahtarı').fill(fields.key);
    await form.getByLabel('Trendyol API şifresi').fill(fields.secret);
    await form.getByRole('button', { name: /API Bilgilerini/ }).click();
  }

  /** Fills and saves the Trendyol defaults: cargo company, desi and VAT. */
  async saveDefaults(fields: { cargo: string; desi: string; vat: string }) {
    const form = this.defaultsForm;
    await form.getByLabel('Varsayılan kargo şirketi ID').fill(fields.cargo);
    await form.getByLabel('Varsayılan desi').fill(fields.desi);
    await form.getByLabel('Varsayılan KDV %').fill(fields.vat);
    await form.getByRole('button', { name: 'Varsayılanları Kaydet' }).click();
    await this.expectMessage('Pazaryeri hesabı güncellendi.');
  }

  /** A publish record of the logs tab, by its product's name. */
  logRow(name: string): Locator {
    return this.logs.locator('.marketplace-publish-sync-row').filter({ hasText: name });
  }

  async expectMessage(text: string | RegExp) {
    await expect(this.message).toHaveText(text);
  }
}
