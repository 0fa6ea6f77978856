// Page object of the job panel at the bottom of the XML sources view (or of the dashboard
// for a main-catalogue profile).

import { expect, type Locator, type Page } from '@playwright/test';

export class JobPanelPage {
  readonly panel: Locator;
  readonly message: Locator;
  readonly strip: Locator;
  readonly summary: Locator;
  readonly clearDialog: Locator;

  constructor(readonly page: Page) {
    this.panel = page.getByRole('region', { name: 'İşlem Durumu' });
    this.message = this.panel.getByTestId('job-message');
    this.strip = this.panel.getByRole('group', { name: 'İş durum özeti' });
    this.summary = this.panel.locator('.job-filter-summary');
    this.clearDialog = page.getByRole('dialog', { name: 'Kuyruğu Temizle' });
  }

  /** Asks to clear the queue and confirms it in the dialog. */
  async clearQueue() {
    await this.button('Kuyruğu Temizle').click();
    await expect(this.clearDialog).toBeVisible();
    await this.clearDialog.getByRole('button', { name: 'Kuyruğu Temizle', exact: true }).click();
    await expect(this.clearDialog).toHaveCount(0);
  }

  /** Runs the due jobs and waits for the run's message. */
  async runDue() {
    await this.button('Sıradaki İşleri Çalıştır').click();
    await expect(this.message).not.toBeEmpty();
  }

  button(name: string): Locator {
    return this.panel.getByRole('button', { name, exact: true });
  }

  filter(label: 'İşlem tipi' | 'Durum'): Locator {
    return this.panel.getByRole('combobox', { name: label });
  }

  item(id: number): Locator {
    return this.panel.getByRole('article', { name: `İş #${id}`, exact: true });
  }

  items(): Locator {
    return this.panel.locator('.job-item');
  }

  /** A count of the status strip, by its label. */
  count(label: string): Locator {
    return this.strip.locator('div').filter({ hasText: label }).locator('strong');
  }
}
