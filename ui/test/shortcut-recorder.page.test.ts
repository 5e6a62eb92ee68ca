// The settings page's shortcut recorder with real key events in Chromium.
import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';

import en from '../src/i18n/locales/en.json';
import type { FakeCore } from './fake-core';
import { pageHarness } from './harness';

const texts = en.settings.hotkey;
const SETTINGS_KEY = 'tovi-settings-storage';

const storedHotkey = (page: Page) =>
  page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? 'null')?.state?.hotkey ?? null, SETTINGS_KEY);
const box = (page: Page) => page.locator('[data-shortcut-box]');
const sentConfigs = (core: FakeCore, since: number) => core.calls('set_hotkey_config').slice(since).map((call) => call.args);
const enabledCalls = (core: FakeCore) => core.calls('set_hotkey_enabled').map((call) => call.args.enabled);
const sessionCalls = (core: FakeCore) => core.calls().filter((call) => call.command.startsWith('frontend_hotkey'));

describe('shortcut recorder', () => {
  const harness = pageHarness({ settingsFile: { onboarding_completed: true } });

  // Listening on the settings page; `since` counts the hotkey configs the window's start sent.
  async function startListening() {
    const { page, core } = await harness.openWindow('main', '/settings');
    await core.waitForLog('[Sync] Hotkey sync OK');
    await expect.poll(() => core.listenerCount('hotkey-config-changed', 'main')).toBe(1);
    const since = core.calls('set_hotkey_config').length;
    await box(page).click();
    await expect.poll(() => box(page).innerText()).toBe(texts.listening);
    await core.waitForCall('set_hotkey_enabled', (call) => call.args.enabled === false);
    return { page, core, since };
  }

  test('Right Alt pressed and released becomes the shortcut 150 ms later, unseen by the page', async () => {
    const { page, core, since } = await startListening();
    // From here on the page's time moves only when the test says so.
    await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 1000);
    await page.keyboard.down('AltRight');
    await page.keyboard.up('AltRight');
    await page.clock.runFor(149);
    expect(sentConfigs(core, since)).toEqual([]);
    await page.clock.runFor(1);
    await expect.poll(() => sentConfigs(core, since)).toEqual([{ key: 'Right Alt', modifiers: [] }]);
    expect(await storedHotkey(page)).toEqual({ key: 'Right Alt', modifiers: [] });
    await expect.poll(() => enabledCalls(core)).toEqual([false, true]);
    // Right Alt is the configured trigger, yet the page's hotkey listener heard nothing.
    expect(sessionCalls(core)).toEqual([]);
  });

  test.each([
    ['Left Ctrl then Left Alt, both released', ['ControlLeft', 'AltLeft'], { key: '', modifiers: ['Left Alt', 'Left Ctrl'] }, 'Left Alt Left Ctrl'],
    ['Left Ctrl and Space', ['ControlLeft', 'Space'], { key: 'Space', modifiers: ['Left Ctrl'] }, 'Left Ctrl + Space'],
    ['Shift and A', ['ShiftLeft', 'KeyA'], { key: 'A', modifiers: ['Left Shift'] }, 'Left Shift + A'],
  ])('%s', async (_, keys, recorded, caps) => {
    const { page, core, since } = await startListening();
    for (const key of keys) await page.keyboard.down(key);
    // A chord of modifiers finishes when the last one is up; a key finishes at its key-down.
    if (recorded.key) await expect.poll(() => sentConfigs(core, since)).toEqual([recorded]);
    for (const key of [...keys].reverse()) await page.keyboard.up(key);
    await expect.poll(() => sentConfigs(core, since)).toEqual([recorded]);
    expect(await storedHotkey(page)).toEqual(recorded);
    expect((await box(page).innerText()).replace(/\s+/g, ' ')).toBe(caps);
  });

  test.each([
    ['A alone', ['KeyA'], texts.error_single_char],
    ['Ctrl and C', ['ControlLeft', 'KeyC'], texts.error_system_conflict],
  ])('%s is refused with its reason until the next click', async (_, keys, reason) => {
    const { page, core, since } = await startListening();
    for (const key of keys) await page.keyboard.down(key);
    for (const key of [...keys].reverse()) await page.keyboard.up(key);
    const error = page.getByText(reason);
    await expect.poll(() => error.count()).toBe(1);
    expect(sentConfigs(core, since)).toEqual([]);
    expect(await storedHotkey(page)).toEqual({ key: 'Right Alt', modifiers: [] });
    await box(page).click();
    await expect.poll(() => error.count()).toBe(0);
  });

  test('a numpad key records nothing; Escape and a press outside stop without a change', async () => {
    const { page, core, since } = await startListening();
    await page.keyboard.press('Numpad5');
    await page.clock.runFor(500);
    expect(await box(page).innerText()).toBe(texts.listening);

    await page.keyboard.press('Escape');
    await expect.poll(() => box(page).innerText()).toBe('Right Alt');
    await box(page).click();
    await page.mouse.click(5, 5);
    await expect.poll(() => enabledCalls(core)).toEqual([false, true, false, true]);
    expect(await box(page).innerText()).toBe('Right Alt');
    expect(sentConfigs(core, since)).toEqual([]);
    expect(await page.getByText(texts.error_single_char).count()).toBe(0);
    // Escape reached neither the page's hotkey listener nor developer mode.
    expect(sessionCalls(core)).toEqual([]);
  });

  test('the clear button sends the empty shortcut without listening; leaving the page re-enables the hotkey', async () => {
    const { page, core, since } = await startListening();
    await page.keyboard.press('Escape');
    await page.getByRole('button', { name: texts.clear, exact: true }).click();
    await expect.poll(() => sentConfigs(core, since)).toEqual([{ key: '', modifiers: [] }]);
    expect(await box(page).innerText()).toBe(texts.not_set);
    expect(enabledCalls(core)).toEqual([false, true]);

    await box(page).click();
    await core.emit('open-homepage');
    await expect.poll(() => enabledCalls(core)).toEqual([false, true, false, true]);
  });
});
