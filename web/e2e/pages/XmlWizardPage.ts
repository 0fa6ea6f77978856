// Page object of the XML source wizard: entry form, template modal and decision steps.

import { expect, type Locator, type Page } from '@playwright/test';

export class XmlWizardPage {
  readonly modal: Locator;
  readonly stepButton: Locator;
  readonly modalMessage: Locator;

  constructor(readonly page: Page) {
    this.modal = page.getByRole('dialog', { name: 'XML ürün şablonu' });
    this.stepButton = this.modal.locator('.modal-footer .primary-action');
    this.modalMessage = this.modal.getByTestId('xml-template-message');
  }

  async scan(supplier: string, url: string) {
    const form = this.page.getByRole('region', { name: 'XML Bilgileri' });
    await form.getByLabel('Tedarikçi adı').fill(supplier);
    await form.getByLabel('XML URL').fill(url);
    await form.getByRole('button', { name: 'XML’i Tara ve Şablon Oluştur' }).click();
  }

  sourceSelect(label: string): Locator {
    return this.modal.getByLabel(`${label} XML alanı`, { exact: true });
  }

  get mappingRows(): Locator {
    return this.modal.getByTestId('mapping-row');
  }

  /** The template row whose source select is the target's. */
  mappingRow(label: string): Locator {
    return this.mappingRows.filter({ has: this.page.getByLabel(`${label} XML alanı`, { exact: true }) });
  }

  /** The simulated product cards. */
  get previewCards(): Locator {
    return this.modal.locator('.xml-preview-card');
  }

  /** The variant rows of one simulated card, without the head row. */
  previewVariants(card: number): Locator {
    return this.previewCards.nth(card).getByRole('table', { name: 'Varyantlar' }).locator('[role=row]:not(.head)');
  }

  /** Approves every field row and moves on to the category step. */
  async approveFields() {
    await this.group('Alan Şablonu').getByRole('button', { name: 'Tümünü Onayla' }).click();
    await this.stepButton.click();
    await this.expectStep('Kategoriler');
  }

  group(name: string): Locator {
    return this.modal.getByRole('region', { name });
  }

  decisionRow(text: string): Locator {
    return this.modal.getByTestId('catalog-match-row').filter({ hasText: text });
  }

  async expectStep(title: string) {
    await expect(this.modal.locator('.xml-template-stepper li.active')).toContainText(title);
  }
}
