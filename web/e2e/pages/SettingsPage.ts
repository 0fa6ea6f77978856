// Page object of the settings view.

import { expect, type Locator, type Page } from '@playwright/test';

export class SettingsPage {
  readonly heading: Locator;
  readonly message: Locator;
  readonly activeProfileCard: Locator;
  readonly nameField: Locator;
  readonly createButton: Locator;
  readonly mainCatalogSelect: Locator;
  readonly themePanel: Locator;
  readonly currentTheme: Locator;
  readonly dialog: Locator;
  readonly dialogError: Locator;
  readonly switchBanner: Locator;
  readonly updateCard: Locator;

  constructor(readonly page: Page) {
    this.heading = page.getByRole('heading', { name: 'Ayarlar', level: 1 });
    this.message = page.getByTestId('profile-message');
    this.activeProfileCard = page.getByTestId('active-profile-card');
    this.nameField = page.getByLabel('Yeni profil adı');
    this.createButton = page.getByRole('button', { name: /^(Profil Oluştur|Oluşturuluyor)$/ });
    this.mainCatalogSelect = page.getByLabel('Kullanılacak ürün havuzu');
    this.themePanel = page.getByRole('region', { name: 'Profil teması' });
    this.currentTheme = this.themePanel.locator('.profile-theme-current');
    this.dialog = page.getByRole('dialog');
    this.dialogError = this.dialog.getByRole('alert');
    this.switchBanner = page.getByTestId('settings-switch-banner');
    this.updateCard = page.locator('.update-status-card');
  }

  tab(label: string): Locator {
    return this.page.getByRole('tablist', { name: 'Ayar bölümleri' }).getByRole('tab', { name: label });
  }

  scopeOption(label: 'Kendi ürün havuzu' | 'Ana katalogdan kullan'): Locator {
    return this.page.getByRole('group', { name: 'Ürün havuzu modu' }).getByRole('button', { name: new RegExp(`^${label}`) });
  }

  /** The list row of a profile, by its code. */
  row(code: string): Locator {
    return this.page.locator(`.profile-row[data-profile-code="${code}"]`);
  }

  rowButton(code: string, label: string): Locator {
    return this.row(code).getByRole('button', { name: label, exact: true });
  }

  themeOption(name: string): Locator {
    return this.themePanel.getByRole('button', { name: new RegExp(`^${name}`) });
  }

  async createProfile(name: string, scope: 'Kendi ürün havuzu' | 'Ana katalogdan kullan' = 'Kendi ürün havuzu') {
    await this.nameField.fill(name);
    await this.scopeOption(scope).click();
    await this.createButton.click();
  }

  async expectMessage(text: string) {
    await expect(this.message).toHaveText(text);
  }
}
