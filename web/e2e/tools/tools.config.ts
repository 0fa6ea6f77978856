// Runs the developer tools of this folder (not part of the end-to-end suite).
import { defineConfig } from '@playwright/test';
import base from '../../playwright.config';

export default defineConfig({ ...base, testDir: '.', testMatch: '**/*.tool.ts', workers: 1 });
