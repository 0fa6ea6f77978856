// Page object of the product pool and its product, variant and variant-list dialogs.

import { expect, type Locator, type Page } from '@playwright/test';

export class ProductPoolPage {
  readonly heading: Locator;
  readonly totals: Locator;
  readonly message: Locator;
  readonly readOnlyNotice: Locator;
  readonly rows: Locator;
  readonly dialog: Locator;
  readonly publicationsPanel: Locator;
  readonly operationsPanel: Locator;
  readonly diffMessage: Locator;
  readonly dashboardBand: Locator;
  readonly search: Locator;

  constructor(readonly page: Page) {
    this.heading = page.getByRole('heading', { name: 'Ürün Havuzu', level: 1 });
    this.totals = page.getByTestId('pool-totals');
    this.message = page.getByTestId('pool-message');
    this.readOnlyNotice = page.getByTestId('read-only-notice');
    this.rows = page.locator('.product-table tbody tr.product-table-row');
    this.dialog = page.getByRole('dialog');
    this.publicationsPanel = page.getByRole('region', { name: 'Pazaryeri Yayınları' });
    this.operationsPanel = page.getByRole('region', { name: 'Fiyat/Stok Operasyonları' });
    this.diffMessage = page.getByTestId('pool-diff-message');
    this.dashboardBand = page.getByTestId('pool-dashboard-band');
    this.search = page.locator('.product-pool-toolbar').getByLabel('Arama');
  }

  async open() {
    await this.page.getByRole('navigation', { name: 'Ana menü' }).getByRole('button', { name: 'Ürün Havuzu' }).click();
    await expect(this.heading).toBeVisible();
  }

  /** Ticks every row and queues the managed price/stock differences of the ticked products. */
  async updateDifferences() {
    await this.page.getByRole('checkbox', { name: 'Tüm ürünleri seç' }).check();
    await this.topButton('Farkları Güncelle').click();
  }

  row(name: string): Locator {
    return this.rows.filter({ has: this.page.locator(`strong[title="${name}"]`) });
  }

  rowButton(name: string, label: 'Düzenle' | 'Varyantlar' | 'Varyant Ekle' | 'Sil'): Locator {
    return this.row(name).getByRole('button', { name: label, exact: true });
  }

  topButton(label: string | RegExp): Locator {
    return this.page.locator('.topbar').getByRole('button', { name: label });
  }

  /** A field of the open dialog, by its label. */
  field(label: string): Locator {
    return this.dialog.getByLabel(label, { exact: true });
  }

  dialogButton(label: string): Locator {
    return this.dialog.getByRole('button', { name: label, exact: true });
  }

  variantRows(): Locator {
    return this.dialog.locator('.variant-table tbody tr');
  }

  /** The selected product's card of one marketplace sync record. */
  publicationCard(marketplaceName: string): Locator {
    return this.publicationsPanel.locator('.product-publication-card').filter({ has: this.page.locator(`strong[title="${marketplaceName}"]`) });
  }

  operationFilter(label: string): Locator {
    return this.operationsPanel.getByRole('group', { name: 'Operasyon durumu filtresi' }).getByRole('button', { name: new RegExp(`^${label} `) });
  }
}
