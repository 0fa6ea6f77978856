// Page object of the dashboard: the banner, the signals, the next action and the cards.

import type { Locator, Page } from '@playwright/test';

export class DashboardPage {
  readonly view: Locator;
  readonly hero: Locator;
  readonly nextAction: Locator;
  readonly cards: Locator;

  constructor(readonly page: Page) {
    this.view = page.getByTestId('dashboard');
    this.hero = page.getByTestId('dashboard-hero');
    this.nextAction = page.getByTestId('dashboard-next-action');
    this.cards = page.getByRole('region', { name: 'Operasyon kartları' });
  }

  signal(label: string): Locator {
    return this.page
      .getByRole('group', { name: 'Operasyon sinyalleri' })
      .locator('.dashboard-signal')
      .filter({ has: this.page.locator('span', { hasText: label }) });
  }

  card(label: string): Locator {
    return this.cards.getByRole('article', { name: label, exact: true });
  }

  cardLink(label: string): Locator {
    return this.cards.getByRole('button', { name: `${label} sayfasına git` });
  }
}
