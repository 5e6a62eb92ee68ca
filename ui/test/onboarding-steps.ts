// Page tests of the onboarding's steps 3 to 8 through the real flow: the window opens signed in (so
// step 1 passes by itself) and each screen's main button leads on to the step wanted.
import type { Page } from 'playwright-core';
import { expect } from 'vitest';

import type { SettingsFields } from '../src/stores';
import { pageHarness, type HarnessOptions } from './harness';

const SETTINGS_KEY = 'tovi-settings-storage';
const SESSION = { apiKey: 'sid-steps', sid: 'sid-steps', uid: 'uid-steps' };
// A terminal id already in the file: no usage report writes "settings.json" during a test.
const FILE = { terminal_id: '5b0f3a4e-8c1d-4e2f-9a6b-7c8d9e0f1a2b' };

export const stepOf = (page: Page) => page.locator('[data-page="onboarding"]').getAttribute('data-step').then(Number);
// The screen's primary button: "Confirm", "Yes" or "Continue".
export const stepOn = (page: Page) => page.locator('.onboarding-screen .onboarding-button-primary').click();
// The header's back button.
export const stepBack = (page: Page) => page.getByRole('button', { name: '返回上一页' }).click();

export function stepsHarness(options: HarnessOptions = {}) {
  const harness = pageHarness({ ...options, settingsFile: { ...FILE, ...options.settingsFile } });

  // Opens the onboarding window and walks to `step`, with these settings stored before the page starts.
  const openStep = async (step: number, settings: Partial<SettingsFields> = {}) => {
    await harness.context.addInitScript(
      ([key, state]) => {
        // Not on documents that have no storage (about:blank after the page went away).
        if (window.location.protocol.startsWith('http')) localStorage.setItem(key, JSON.stringify({ state, version: 2 }));
      },
      [SETTINGS_KEY, { server: SESSION, ...settings }] as const,
    );
    const opened = await harness.openWindow('onboarding');
    await expect.poll(() => stepOf(opened.page)).toBe(2);
    for (let at = 2; at < step; at++) {
      await stepOn(opened.page);
      await expect.poll(() => stepOf(opened.page)).toBe(at + 1);
    }
    return opened;
  };
  return { harness, openStep };
}
