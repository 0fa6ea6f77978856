// Page object of the job panel at the bottom of the XML sources view.

import type { Locator, Page } from '@playwright/test';

export class JobPanelPage {
  readonly panel: Locator;
  readonly message: Locator;
  readonly strip: Locator;
  readonly summary: Locator;

  constructor(readonly page: Page) {
    this.panel = page.getByRole('region', { name: 'İşlem Durumu' });
    this.message = this.panel.getByTestId('job-message');
    this.strip = this.panel.getByRole('group', { name: 'Job durum özeti' });
    this.summary = this.panel.locator('.job-filter-summary');
  }

  button(name: string): Locator {
    return this.panel.getByRole('button', { name, exact: true });
  }

  filter(label: 'İşlem tipi' | 'Durum'): Locator {
    return this.panel.getByRole('combobox', { name: label });
  }

  item(id: number): Locator {
    return this.panel.getByRole('article', { name: `Job #${id}`, exact: true });
  }

  items(): Locator {
    return this.panel.locator('.job-item');
  }

  /** A count of the status strip, by its label. */
  count(label: string): Locator {
    return this.strip.locator('div').filter({ hasText: label }).locator('strong');
  }
}
