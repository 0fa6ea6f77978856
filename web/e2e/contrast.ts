// The contrast check of the layout walk: axe-core's `color-contrast` rule (WCAG AA) over the
// shown page in every theme. The engine is evaluated through the browser's debugging
// channel, which the page's Content-Security-Policy does not govern.

import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import type { Page } from '@playwright/test';
import { THEMES } from '../src/themes';

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

/** One element whose text or control misses AA contrast, in one theme. */
export interface ContrastFinding {
  theme: string;
  element: string;
  detail: string;
}

interface AxeNode {
  target: unknown[];
  any: { message: string }[];
}

/** Runs the rule within `scope` once per theme; the profile's own theme class is put back after. */
export async function probeContrast(page: Page, scope = 'body'): Promise<ContrastFinding[]> {
  if (!(await page.evaluate(() => 'axe' in window))) await page.evaluate(axeSource);
  const findings: ContrastFinding[] = [];
  const shell = await page.evaluate(() => document.querySelector('.app-shell')?.className ?? null);
  try {
    for (const theme of THEMES) {
      // The theme's colours at their end: running transitions and animations are finished first.
      await page.evaluate((key) => {
        const frame = document.querySelector('.app-shell');
        if (frame) frame.className = `app-shell profile-theme-${key}`;
        for (const animation of document.getAnimations()) {
          // A spinner runs for ever: it has no end to jump to.
          if (animation.effect?.getComputedTiming().endTime !== Infinity) animation.finish();
        }
      }, theme.key);
      const nodes = await page.evaluate(async (within) => {
        const axe = (window as unknown as { axe: { run: (context: unknown, options: unknown) => Promise<{ violations: { nodes: AxeNode[] }[] }> } }).axe;
        const result = await axe.run(within, { runOnly: { type: 'rule', values: ['color-contrast'] }, resultTypes: ['violations'] });
        return result.violations.flatMap((violation) =>
          violation.nodes.map((node) => ({ target: node.target.map(String).join(' '), message: node.any.map((check) => check.message).join(' ') })),
        );
      }, scope);
      for (const node of nodes) findings.push({ theme: theme.key, element: node.target, detail: node.message });
    }
  } finally {
    if (shell !== null) {
      await page.evaluate((name) => {
        const frame = document.querySelector('.app-shell');
        if (frame) frame.className = name;
      }, shell);
    }
  }
  return findings;
}
