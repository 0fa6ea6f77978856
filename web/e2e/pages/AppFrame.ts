// Page object of the frame: sidebar, navigation, theme class and switch banner.

import { expect, type Locator, type Page } from '@playwright/test';

export class AppFrame {
  readonly shell: Locator;
  readonly nav: Locator;
  readonly profileCard: Locator;
  readonly switchBanner: Locator;

  constructor(readonly page: Page) {
    this.shell = page.locator('.app-shell');
    this.nav = page.getByRole('navigation', { name: 'Ana menü' });
    this.profileCard = page.locator('.sidebar-profile-card');
    this.switchBanner = page.locator('.workspace > .profile-session-warning');
  }

  /** Opens the start page with the server's token. */
  async open(url: string) {
    await this.page.goto(url);
    await expect(this.shell).toBeVisible();
  }

  /** Opens the start page, then the settings view (the page opens on the dashboard). */
  async openSettings(url: string) {
    await this.open(url);
    await this.navEntry('Ayarlar').click();
    await expect(this.navEntry('Ayarlar')).toHaveClass(/\bactive\b/);
  }

  navEntry(label: string): Locator {
    return this.nav.getByRole('button', { name: label, exact: true });
  }

  async navLabels(): Promise<string[]> {
    return this.nav.getByRole('button').allInnerTexts();
  }

  async expectTheme(key: string) {
    await expect(this.shell).toHaveClass(new RegExp(`(^|\\s)profile-theme-${key}(\\s|$)`));
  }
}
