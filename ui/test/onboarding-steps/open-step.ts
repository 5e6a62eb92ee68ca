// Page tests of the onboarding's steps 3 to 8 on the test page of ./main.tsx: a harness serving that
// page, and a way to open it at one step.
import type { Page } from 'playwright-core';
import { beforeAll, expect } from 'vitest';

import type { SettingsFields } from '../../src/stores';
import { pageHarness, type HarnessOptions } from '../harness';
import { buildStepsPage, STEPS_DIST } from './build-page';

const SETTINGS_KEY = 'tovi-settings-storage';

export function stepsHarness(options: HarnessOptions = {}) {
  // Registered before the harness's own hooks, so the page exists before it is served.
  beforeAll(buildStepsPage, 120_000);
  const harness = pageHarness({ ...options, dist: STEPS_DIST });

  // Opens the onboarding window at `step`, with these settings stored before the page starts.
  const openStep = async (step: number, settings: Partial<SettingsFields> = {}) => {
    await harness.context.addInitScript(
      ([key, state]) => {
        // Not on documents that have no storage (about:blank after the page went away).
        if (window.location.protocol.startsWith('http')) localStorage.setItem(key, JSON.stringify({ state, version: 2 }));
      },
      [SETTINGS_KEY, settings] as const,
    );
    const opened = await harness.openWindow('onboarding', `/?step=${step}`);
    await expect.poll(() => stepOf(opened.page)).toBe(step);
    return opened;
  };
  return { harness, openStep };
}

export const stepOf = (page: Page) => page.locator('main').getAttribute('data-step').then(Number);
// The flow's ways between steps other than the screens' own buttons.
export const stepBack = (page: Page) => page.getByTestId('test-back').click();
export const stepOn = (page: Page) => page.getByTestId('test-next').click();
