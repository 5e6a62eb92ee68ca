import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';

import en from '../src/i18n/locales/en.json';
import zh from '../src/i18n/locales/zh-CN.json';
import { pageHarness } from './harness';

const SETTINGS_KEY = 'tovi-settings-storage';
const DONE = { onboarding_completed: true };

const storedSettings = (page: Page) =>
  page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? 'null')?.state ?? null, SETTINGS_KEY);

describe('start-up', () => {
  const harness = pageHarness({ settingsFile: DONE });

  test.each(['toast', 'result', 'login-prompt', 'feature-tip', 'onboarding'] as const)(
    'the %s window sends its three log lines and no setting',
    async (label) => {
      const { core } = await harness.openWindow(label);
      await core.waitForLog(`[Sync] Hotkey skipped: not main window (label=${label})`);
      expect(core.logLines(label).filter((line) => line.startsWith('[Sync]'))).toEqual([
        `[Sync] Window init: label=${label}, isMainWindow=false`,
        `[Sync] API URL skipped: not main window (label=${label})`,
        `[Sync] Hotkey skipped: not main window (label=${label})`,
      ]);
      // The onboarding page's own mode is no setting of the start-up.
      const settings = core.calls(undefined, label).filter((call) => /^set_|autostart/.test(call.command) && call.command !== 'set_onboarding_mode');
      expect(settings).toEqual([]);
    },
  );

  test('the main window sends its settings in step order', async () => {
    const { core } = await harness.openWindow('main');
    await core.waitForLog('[Sync] Hotkey sync OK');
    await core.waitForCall('set_mute_other_audio');
    const steps = core
      .calls(undefined, 'main')
      .filter((call) => /^(log_from_frontend|set_.*|plugin:autostart\|is_enabled)$/.test(call.command))
      .map((call) => (call.command === 'log_from_frontend' ? String(call.args.message) : call.command))
      .filter((step) => step !== '[Sync] Hotkey sync OK' && !step.startsWith('[HotkeyListener]'));
    expect(steps).toEqual([
      '[Sync] Window init: label=main, isMainWindow=true',
      'plugin:autostart|is_enabled',
      expect.stringMatching(/^\[Sync\] Setting API base URL: https?:\/\//),
      'set_api_base_url',
      '[Sync] Syncing hotkey: key=Right Alt, modifiers=[]',
      'set_hotkey_config',
      '[Sync] Auth SID: none, UID: none',
      'set_auth_sid',
      '[Sync] Language: en',
      'set_app_language',
      '[Sync] Mute other audio: false',
      'set_mute_other_audio',
    ]);
  });

  test('Alt keeps reaching the page with its default action prevented', async () => {
    const { page, core } = await harness.openWindow('toast');
    await core.waitForLog('[Sync] Hotkey skipped: not main window (label=toast)');
    await page.evaluate(() => {
      const seen: string[] = [];
      (window as unknown as { seen: string[] }).seen = seen;
      for (const type of ['keydown', 'keyup'])
        window.addEventListener(type, (event) => {
          const key = (event as KeyboardEvent).key;
          seen.push(`${type} ${key} ${event.defaultPrevented ? 'prevented' : 'default'}`);
        });
    });
    for (const key of ['Alt', 'Control', 'Shift']) await page.keyboard.press(key);
    expect(await page.evaluate(() => (window as unknown as { seen: string[] }).seen)).toEqual([
      'keydown Alt prevented',
      'keyup Alt prevented',
      'keydown Control prevented',
      'keyup Control prevented',
      'keydown Shift default',
      'keyup Shift default',
    ]);
  });
});

describe('first run', () => {
  const harness = pageHarness();

  test('hides main and centres, shows and focuses onboarding', async () => {
    const { core } = await harness.openWindow('main');
    // What changes a window; the main page's look at whether it may still be seen is no change.
    const changes = () =>
      core.windowOperations
        .filter(({ operation }) => operation !== 'is_visible')
        .map(({ label, operation }) => `${operation} ${label}`);
    await expect.poll(changes).toEqual(['hide main', 'center onboarding', 'show onboarding', 'set_focus onboarding']);
    expect(core.visible.get('onboarding')).toBe(true);
    expect(core.visible.get('main')).toBe(false);
  });
});

describe('autostart', () => {
  const harness = pageHarness({ settingsFile: DONE });

  test.each<[string, boolean, boolean, boolean, boolean]>([
    // stored autoStart, entry present, enable fails → enable sent, resulting autoStart
    ['on, no entry: the entry is made', true, false, false, true],
    ['on, no entry, making it fails: the setting goes off', true, false, true, false],
    ['off, an entry: the setting follows it', false, true, false, true],
    ['off, no entry: stays off', false, false, false, false],
  ])('%s', async (_name, autoStart, entry, enableFails, result) => {
    await harness.context.addInitScript(
      ([key, value]) => localStorage.setItem(key, JSON.stringify({ state: { autoStart: value }, version: 2 })),
      [SETTINGS_KEY, autoStart] as const,
    );
    harness.core.autostartEnabled = entry;
    if (enableFails) harness.core.reject('plugin:autostart|enable', 'cannot write the autostart entry');
    const { page, core } = await harness.openWindow('main');
    await core.waitForCall('plugin:autostart|is_enabled');
    const enables = autoStart && !entry;
    if (enables) await core.waitForCall('plugin:autostart|enable');
    await expect.poll(async () => (await storedSettings(page))?.autoStart).toBe(result);
    expect(core.calls('plugin:autostart|enable')).toHaveLength(enables ? 1 : 0);
    expect(core.autostartEnabled).toBe(entry || (enables && !enableFails));
  });
});

describe('between windows', () => {
  const harness = pageHarness({ settingsFile: { ...DONE, auth_sid: 's1', auth_uid: 'u1' } });

  const openSignedIn = async () => {
    const main = await harness.openWindow('main');
    await main.core.waitForCall('set_auth_sid', (call) => call.args.sid === 's1');
    const result = await harness.openWindow('result');
    await result.core.waitForLog('[Sync] Hotkey skipped: not main window (label=result)');
    // The result window's own onboarding check has read the file and is through.
    await result.core.waitForCall('plugin:store|get', (c) => c.window === 'result' && c.args.key === 'onboarding_completed');
    await new Promise((resolve) => setTimeout(resolve, 100));
    return { main: main.page, result: result.page, core: main.core };
  };

  test('"language-changed" switches every window', async () => {
    const { main, result, core } = await openSignedIn();
    await core.emitTo('result', 'result-show', { text: 'Answer', original_text: null, language: 'en', is_search: false, is_error: false });
    await expect.poll(() => result.getByRole('button', { name: en.common.copy }).count()).toBe(1);
    await core.emit('language-changed', { lang: 'zh-CN' });
    await expect.poll(() => result.getByRole('button', { name: zh.common.copy }).count()).toBe(1);
    await expect.poll(() => main.getByText(zh.home.tagline.idle).count()).toBe(1);
    await expect.poll(async () => (await storedSettings(result))?.language).toBe('zh-CN');
  });

  test('a write reloads the other window, not the writer', async () => {
    const { core } = await openSignedIn();
    const reloaded = '[SettingsStore] Storage changed in another window, rehydrating...';
    // A change: local storage announces only items whose text changed.
    await core.emitTo('main', 'onboarding-completed', { completed: false });
    await expect.poll(() => harness.consoleLines('result').filter((line) => line.endsWith(reloaded))).toHaveLength(1);
    expect(harness.consoleLines('main').filter((line) => line.endsWith(reloaded))).toEqual([]);
  });

  test('an expiry while another window reloads leaves everyone signed out', async () => {
    const { main, result, core } = await openSignedIn();
    // The backup write hangs until the test lets it go; meanwhile the state must stay.
    const write = core.defer('plugin:store|set');
    await core.emit('auth-expired');
    await write.called;
    expect((await storedSettings(main))?.server.apiKey).toBe('s1');
    write.resolve(null);
    for (const page of [main, result]) await expect.poll(async () => (await storedSettings(page))?.server.apiKey).toBeNull();
    await expect.poll(() => core.calls('set_auth_sid', 'main').at(-1)?.args).toEqual({ sid: null, uid: null });
    expect(core.settingsFile.get('auth_sid')).toBeNull();
    // Nothing brought the session back afterwards.
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect((await storedSettings(result))?.server.apiKey).toBeNull();
    expect(core.calls('set_auth_sid', 'main').at(-1)?.args).toEqual({ sid: null, uid: null });
  });
});

describe('a page that fails to render', () => {
  const harness = pageHarness({ settingsFile: DONE });

  test('shows its error instead of a blank window, logs one line, and the next route renders', async () => {
    // A damaged history record: the home page cannot draw it.
    await harness.context.addInitScript(() => {
      const records = [null];
      localStorage.setItem('tovi-history-storage', JSON.stringify({ state: { records, maxRecords: 100 }, version: 1 }));
    });
    const { page, core } = await harness.openWindow('main');
    await core.waitForLog('[App] The page failed to render (TypeError); its error is shown instead');
    expect(await page.locator('.page-failure').textContent()).toContain('TypeError');
    expect(core.logLines('main').filter((line) => line.startsWith('[App]'))).toHaveLength(1);

    await core.emitTo('main', 'open-settings');
    await expect.poll(() => page.locator('main[data-page="settings"]').count()).toBe(1);
    expect(await page.locator('.page-failure').count()).toBe(0);
  });
});
