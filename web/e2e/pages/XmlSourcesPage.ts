// Page object of the XML sources view: figures, source cards, detail panel, import
// modal, policy form and the deletion dialogs.

import { expect, type Locator, type Page } from '@playwright/test';

export class XmlSourcesPage {
  readonly heading: Locator;
  readonly message: Locator;
  readonly figures: Locator;
  readonly savedPanel: Locator;
  readonly importModal: Locator;
  readonly policyModal: Locator;
  readonly deleteModal: Locator;
  readonly deleteProductsModal: Locator;
  readonly lastImport: Locator;

  constructor(readonly page: Page) {
    this.heading = page.getByRole('heading', { name: 'XML Kaynakları', exact: true });
    this.message = page.getByTestId('xml-sources-message');
    this.figures = page.getByRole('region', { name: 'XML kaynak metrikleri' });
    this.savedPanel = page.getByRole('region', { name: 'Kayıtlı XML Kaynakları' });
    this.importModal = page.getByRole('dialog', { name: 'XML ürün aktarımı' });
    this.policyModal = page.getByRole('dialog', { name: 'Eksik ürün politikası' });
    this.deleteModal = page.getByRole('dialog', { name: 'XML şablonu sil' });
    this.deleteProductsModal = page.getByRole('dialog', { name: 'XML ürünlerini sil' });
    this.lastImport = page.getByRole('region', { name: 'Son Aktarım' });
  }

  async open() {
    await this.page.getByRole('navigation', { name: 'Ana menü' }).getByRole('button', { name: 'XML Kaynakları' }).click();
    await expect(this.heading).toBeVisible();
  }

  async expectMessage(text: string) {
    await expect(this.message).toHaveText(text);
  }

  figure(label: string): Locator {
    return this.figures.locator('.metric-card').filter({ hasText: label }).locator('strong');
  }

  card(name: string): Locator {
    return this.savedPanel.getByRole('article', { name, exact: true });
  }

  state(name: string): Locator {
    return this.card(name).locator('.xml-source-operation-state');
  }

  detail(name: string): Locator {
    return this.page.getByRole('region', { name: `${name} detayları`, exact: true });
  }

  /** A button of the card's "Diğer işlemler" group. */
  async more(name: string, button: string) {
    const card = this.card(name);
    const group = card.locator('details.xml-source-more');
    if (!(await group.evaluate((el) => (el as HTMLDetailsElement).open))) await group.locator('summary').click();
    await group.getByRole('button', { name: button, exact: true }).click();
  }

  /**
   * Imports a source's feed from its card, approving the feed's new categories, brands and
   * option values as new local records when the template asks, and closes the finished
   * import's modal.
   */
  async importSource(name: string, { approveTemplate = false } = {}) {
    await this.state(name).getByRole('button', { name: 'Ürünleri Aktar' }).click();
    if (approveTemplate) {
      const template = this.page.getByRole('dialog', { name: 'XML ürün şablonu' });
      for (const next of ['Onayla ve marka eşleşmeye geç', 'Onayla ve seçenek eşleşmeye geç', 'Eşleştirmeleri Onayla ve Kaydet']) {
        const approveAll = template.getByRole('button', { name: 'Tümünü Onayla' });
        if (await approveAll.isEnabled()) await approveAll.click();
        await template.getByRole('button', { name: next }).click();
      }
    }
    await expect(this.importModal).toContainText('Aktarım tamamlandı.');
    await this.importModal.getByRole('button', { name: 'Kapat', exact: true }).last().click();
    await expect(this.importModal).toHaveCount(0);
  }

  /** A number field of the policy form, by the start of its label (its help follows). */
  policyNumber(label: string): Locator {
    return this.policyModal.getByRole('spinbutton', { name: new RegExp(`^${label}`) });
  }
}
