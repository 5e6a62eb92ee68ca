import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';

import en from '../src/i18n/locales/en.json';
import zh from '../src/i18n/locales/zh-CN.json';
import type { FakeCore } from './fake-core';
import { pageHarness } from './harness';
import { turnOnDevMode } from './keys';

const texts = en.settings;
const SETTINGS_KEY = 'tovi-settings-storage';

const storedSettings = (page: Page) =>
  page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? 'null')?.state ?? null, SETTINGS_KEY);
const sectionTitles = (page: Page) => page.locator('[data-page="settings"] > section > h2').allInnerTexts();
const switchOf = (page: Page, name: string) => page.getByRole('switch', { name });
const alerts = (page: Page) => {
  const seen: string[] = [];
  page.on('dialog', (dialog) => {
    seen.push(dialog.message());
    void dialog.dismiss();
  });
  return seen;
};

describe('settings page', () => {
  const harness = pageHarness({ settingsFile: { onboarding_completed: true } });

  async function openSettings(path = '/settings') {
    const opened = await harness.openWindow('main', path);
    await opened.core.waitForLog('[Sync] Hotkey sync OK');
    await opened.core.waitForCall('get_opus_bitrate');
    return opened;
  }

  test('sections in order, developer ones once the unlock sequence is typed', async () => {
    const { page } = await openSettings();
    const userSections = [
      texts.account.title,
      texts.tovi.title,
      texts.hotkey.title,
      texts.audio.title,
      texts.language.title,
      texts.general.title,
      texts.updates.title,
    ];
    expect(await sectionTitles(page)).toEqual(userSections);
    expect(await page.getByText(texts.audio.advanced).count()).toBe(0);
    expect(await page.locator('.settings-footer button').allInnerTexts()).toEqual([
      texts.about.terms,
      texts.about.privacy,
      texts.about.feedback,
    ]);

    await turnOnDevMode(page);
    await expect
      .poll(() => sectionTitles(page))
      .toEqual([
        ...userSections.slice(0, 4),
        texts.server.title,
        texts.language.title,
        texts.debug.onboarding_title,
        'Feature Tip (Debug)',
        ...userSections.slice(5),
      ]);
    expect(await page.getByText(texts.audio.advanced).count()).toBe(1);
  });

  test("the core's bit rate wins; a chosen one is shown and stored only when the core took it", async () => {
    harness.core.answer('get_opus_bitrate', 40000);
    const { page, core } = await openSettings();
    await turnOnDevMode(page);
    const shown = page.locator('[data-value="opus-bitrate"]');
    const lit = page.locator('.settings-bitrates [aria-pressed="true"]');
    await expect.poll(() => shown.innerText()).toBe('40 kbps');
    expect(await lit.count()).toBe(0);
    expect((await storedSettings(page)).audio.opusBitrate).toBe(40000);
    expect(await page.getByRole('button', { name: '48 kbps' }).getAttribute('title')).toBe(texts.audio.bitrate_48k);

    core.rejectOnce('set_opus_bitrate', 'encoder busy');
    await page.getByRole('button', { name: '64 kbps' }).click();
    await core.waitForCall('set_opus_bitrate');
    await expect.poll(() => harness.consoleLines('main').some((line) => line.includes('Failed to set Opus bitrate:'))).toBe(true);
    expect(await shown.innerText()).toBe('40 kbps');

    await page.getByRole('button', { name: '48 kbps' }).click();
    await expect.poll(() => lit.allInnerTexts()).toEqual(['48 kbps']);
    expect(await shown.innerText()).toBe('48 kbps');
    expect(core.calls('set_opus_bitrate').map((call) => call.args)).toEqual([{ bitrate: 64000 }, { bitrate: 48000 }]);
    expect((await storedSettings(page)).audio.opusBitrate).toBe(48000);
  });

  // The window's start has registered the entry; then the system loses it and the page is opened.
  test.each([
    ['turns it on', false, true],
    ['turns the switch off when that fails', true, false],
  ])('start at login on in the store but off in the system: opening the page %s', async (_, enableFails, on) => {
    const { page, core } = await harness.openWindow('main');
    await expect.poll(() => core.autostartEnabled).toBe(true);
    core.autostartEnabled = false;
    if (enableFails) core.reject('plugin:autostart|enable', 'no autostart folder');
    await page.getByRole('button', { name: texts.title }).click();
    await expect.poll(() => core.calls('plugin:autostart|enable').length).toBe(2);
    await expect.poll(() => switchOf(page, texts.general.start_on_boot).getAttribute('aria-checked')).toBe(String(on));
    expect((await storedSettings(page)).autoStart).toBe(on);
    if (enableFails) expect(harness.consoleLines('main').some((line) => line.includes('Failed to enable autostart on mount:'))).toBe(true);
  });

  test('the start-at-login switch changes the store only after the system did', async () => {
    const { page, core } = await openSettings();
    const toggle = switchOf(page, texts.general.start_on_boot);
    await expect.poll(() => toggle.getAttribute('aria-checked')).toBe('true');
    core.rejectOnce('plugin:autostart|disable', 'denied');
    await toggle.click();
    await expect.poll(() => core.calls('plugin:autostart|disable').length).toBe(1);
    expect(await toggle.getAttribute('aria-checked')).toBe('true');
    await toggle.click();
    await expect.poll(() => toggle.getAttribute('aria-checked')).toBe('false');
    expect(core.autostartEnabled).toBe(false);
  });

  test('the microphone picker lists on opening and on every device change', async () => {
    const { page, core } = await openSettings();
    const cards = page.getByRole('dialog').locator('.settings-device');
    const checked = page.getByRole('dialog').locator('.settings-device[aria-pressed="true"]');
    core.answer('list_audio_input_devices', [
      { name: 'USB Headset', is_default: false },
      { name: 'Built-in Microphone', is_default: true },
    ]);
    await page.getByRole('button', { name: texts.audio.select_btn }).click();
    await expect.poll(() => cards.allInnerTexts()).toEqual(['USB Headset', `${texts.audio.default} (Built-in Microphone)`]);
    expect(await checked.allInnerTexts()).toEqual([`${texts.audio.default} (Built-in Microphone)`]);

    core.answer('list_audio_input_devices', []);
    await core.emit('audio-devices-changed');
    await expect.poll(() => page.getByRole('dialog').getByText(texts.audio.no_devices).count()).toBe(1);

    core.answer('list_audio_input_devices', [
      { name: 'USB Headset', is_default: false },
      { name: 'Built-in Microphone', is_default: true },
    ]);
    await core.emit('audio-devices-changed');
    await expect.poll(() => cards.count()).toBe(2);
    core.rejectOnce('set_audio_input_device', 'device gone');
    await cards.first().click();
    await core.waitForCall('set_audio_input_device');
    await expect.poll(() => harness.consoleLines('main').some((line) => line.includes('Failed to set audio device:'))).toBe(true);
    expect(await page.getByRole('dialog').count()).toBe(1);

    await cards.first().click();
    await expect.poll(() => page.getByRole('dialog').count()).toBe(0);
    expect(core.calls('set_audio_input_device').map((call) => call.args)).toEqual([
      { deviceName: 'USB Headset' },
      { deviceName: 'USB Headset' },
    ]);
    expect((await storedSettings(page)).audio.inputDevice).toBe('USB Headset');
    expect(core.calls('list_audio_input_devices').length).toBe(3);
  });

  test('a language change reaches the core first, then the other windows', async () => {
    const { page, core } = await openSettings();
    const toast = await harness.openWindow('toast');
    await toast.core.waitForLog('[Sync] Hotkey skipped: not main window (label=toast)');
    await core.emit('toast-status', 'processing');
    await expect.poll(() => toast.page.getByText(en.toast.thinking).count()).toBe(1);

    await page.getByRole('combobox', { name: texts.language.interface_language }).selectOption('zh-CN');
    await expect.poll(() => toast.page.getByText(zh.toast.thinking).count()).toBe(1);
    expect(await page.locator('h1').innerText()).toBe(zh.settings.title);
    const order = core
      .calls(undefined, 'main')
      .filter((call) => call.command === 'set_app_language' || (call.command === 'plugin:event|emit' && call.args.event === 'language-changed'))
      .map((call) => call.command);
    // The window's start sent its language once before.
    expect(order.slice(-2)).toEqual(['set_app_language', 'plugin:event|emit']);
    expect(core.calls('set_app_language').at(-1)!.args).toEqual({ lang: 'zh-CN' });

    core.reject('set_app_language', 'unsupported');
    await page.getByRole('combobox').selectOption('ja');
    await expect.poll(() => harness.consoleLines('main').some((line) => line.includes('Failed to set app language:'))).toBe(true);
    expect((await storedSettings(page)).language).toBe('ja');
    expect(core.calls('plugin:event|emit').filter((call) => call.args.event === 'language-changed')).toHaveLength(1);
  });

  test('"feedback=true" opens the feedback dialog once and leaves the address', async () => {
    const { page } = await openSettings('/settings?feedback=true');
    const dialog = page.getByRole('dialog');
    await expect.poll(() => dialog.getByText(en.feedback.app_title).count()).toBe(1);
    expect(new URL(page.url()).search).toBe('');
    await page.reload();
    await harness.core.waitForLog('[Sync] Hotkey sync OK');
    await expect.poll(() => page.getByRole('button', { name: texts.about.feedback }).count()).toBe(1);
    expect(await dialog.count()).toBe(0);
  });

  test('the footer opens the terms and privacy pages in the browser', async () => {
    const { page, core } = await openSettings();
    await page.getByRole('button', { name: texts.about.terms }).click();
    await page.getByRole('button', { name: texts.about.privacy }).click();
    await expect.poll(() => core.calls('plugin:opener|open_url').map((call) => new URL(String(call.args.url)).pathname)).toEqual([
      '/qorn-user-policy',
      '/qorn-private-policy',
    ]);
  });

  describe('onboarding (debug)', () => {
    async function openDebug() {
      const opened = await openSettings();
      await turnOnDevMode(opened.page);
      await expect.poll(() => opened.page.getByText(texts.debug.onboarding_title).count()).toBe(1);
      return { ...opened, seen: alerts(opened.page) };
    }
    const operations = (core: FakeCore) => core.windowOperations.filter((entry) => entry.label === 'onboarding').map((entry) => entry.operation);

    test('"Open Window" brings an existing onboarding window to the front', async () => {
      const { page, core } = await openDebug();
      await page.getByRole('button', { name: texts.debug.open_window }).click();
      await expect.poll(() => operations(core)).toEqual(['show', 'unminimize', 'set_focus']);
      expect(core.calls('plugin:webview|create_webview_window')).toEqual([]);
    });

    test('"Open Window" makes a destroyed onboarding window again', async () => {
      const { page, core, seen } = await openDebug();
      core.answer('plugin:window|get_all_windows', ['main', 'toast']);
      await page.getByRole('button', { name: texts.debug.open_window }).click();
      await expect.poll(() => operations(core)).toEqual(['show', 'set_focus']);
      expect(core.calls('plugin:webview|create_webview_window').map((call) => call.args)).toEqual([{ options: { label: 'onboarding' } }]);

      core.reject('plugin:webview|create_webview_window', 'window "onboarding" already exists');
      await page.getByRole('button', { name: texts.debug.open_window }).click();
      await expect.poll(() => seen).toEqual(['Error opening window: window "onboarding" already exists']);
    });

    test('"Reset Status" clears the onboarding flag in the file', async () => {
      const { page, core, seen } = await openDebug();
      await page.getByRole('button', { name: texts.debug.reset_status }).click();
      await expect.poll(() => seen).toEqual([texts.debug.onboarding_reset_success]);
      expect(core.settingsFile.get('onboarding_completed')).toBe(false);
      expect(core.calls('plugin:store|save').length).toBeGreaterThan(0);
    });
  });
});
