// The pages in WebKitGTK, the engine of the program's windows: what depends on the engine (key
// events and their modifier flags as X delivers them, long tasks) is tested here as well as in
// Chromium. One MiniBrowser session serves the whole file.
import { describe, expect, test } from 'vitest';

import en from '../../src/i18n/locales/en.json';
import { WINDOW_LABELS } from '../fake-core';
import { webkitHarness } from './harness';

const SETTINGS_KEY = 'tovi-settings-storage';
const harness = webkitHarness({ onboarding_completed: true });

describe('each window in WebKitGTK', () => {
  test.each(WINDOW_LABELS)('the %s window loads and announces itself to the core', async (label) => {
    await harness.openWindow(label);
    await harness.core.waitForLog(`[Sync] Window init: label=${label}, isMainWindow=${label === 'main'}`);
    await expect.poll(() => harness.run<number>('return document.querySelectorAll("[data-page]").length')).toBe(1);
  });
});

describe('the shortcut recorder with X key events', () => {
  const storedHotkey = () =>
    harness.run<unknown>('return JSON.parse(localStorage.getItem(arguments[0]) || "null")?.state?.hotkey ?? null', SETTINGS_KEY);
  const boxText = () => harness.run<string>('return document.querySelector("[data-shortcut-box]").innerText.trim()');

  async function startListening() {
    await harness.openWindow('main', { path: '/settings' });
    await harness.core.waitForLog('[Sync] Hotkey sync OK');
    await harness.click('[data-shortcut-box]');
    await expect.poll(boxText).toBe(en.settings.hotkey.listening);
    await harness.core.waitForCall('set_hotkey_enabled', (call) => call.args.enabled === false);
    return harness.core.calls('set_hotkey_config').length;
  }

  test.each([
    ['Right Alt alone', ['Alt_R'], { key: 'Right Alt', modifiers: [] }],
    ['Right Ctrl alone', ['Control_R'], { key: 'Right Ctrl', modifiers: [] }],
    ['Left Ctrl and Left Alt', ['Control_L', 'Alt_L'], { key: '', modifiers: ['Left Alt', 'Left Ctrl'] }],
    ['Left Ctrl and Space', ['Control_L', 'space'], { key: 'Space', modifiers: ['Left Ctrl'] }],
  ])('%s is recorded and the core hotkey enabled again', async (_, keysyms, recorded) => {
    const since = await startListening();
    harness.keys(...keysyms.map((keysym) => ['down', keysym] as ['down', string]));
    harness.keys(...[...keysyms].reverse().map((keysym) => ['up', keysym] as ['up', string]));
    await expect.poll(() => harness.core.calls('set_hotkey_config').slice(since).map((call) => call.args)).toEqual([recorded]);
    expect(await storedHotkey()).toEqual(recorded);
    await expect.poll(() => harness.core.calls('set_hotkey_enabled').map((call) => call.args.enabled)).toEqual([false, true]);
  });

  test('Ctrl and V is refused and nothing is stored', async () => {
    const since = await startListening();
    harness.keys(['down', 'Control_L'], ['down', 'v'], ['up', 'v'], ['up', 'Control_L']);
    await expect.poll(() => harness.run<string>('return document.querySelector(".shortcut-error-text")?.textContent ?? ""')).toBe(
      en.settings.hotkey.error_system_conflict,
    );
    expect(harness.core.calls('set_hotkey_config').slice(since)).toEqual([]);
    await expect.poll(() => harness.core.calls('set_hotkey_enabled').map((call) => call.args.enabled)).toEqual([false, true]);
  });
});
