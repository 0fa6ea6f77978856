// Steps the marketplace flows take through the interface.

import type { Page } from '@playwright/test';
import type { AppFrame } from './pages/AppFrame';
import type { JobPanelPage } from './pages/JobPanelPage';
import type { MarketplacesPage } from './pages/MarketplacesPage';
import { XmlSourcesPage } from './pages/XmlSourcesPage';

/** Opens one tab of the Trendyol management view. */
export async function openManagementTab(frame: AppFrame, marketplaces: MarketplacesPage, tab: string) {
  await frame.navEntry('Pazaryerleri').click();
  await marketplaces.openTrendyol();
  await marketplaces.tab(tab).click();
}

/** Runs the due jobs from the job panel of the XML sources view. */
export async function runQueue(page: Page, jobs: JobPanelPage) {
  await new XmlSourcesPage(page).open();
  await jobs.runDue();
}
