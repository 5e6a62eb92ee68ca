import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';

import en from '../src/i18n/locales/en.json';
import { pageHarness } from './harness';

const SETTINGS_KEY = 'tovi-settings-storage';
const SID = 'sid-51c7';
const UID = 'uid-0e92';
const text = en.settings.tovi;

const option = (configValue: string, configLabel: string, configLabelEn: string, description: string | null) => ({
  id: configValue,
  configKey: 'polish_mode',
  configLabel,
  configLabelEn,
  configValue,
  defaultSelect: false,
  svgIcon: '',
  description,
  parentId: null,
  children: [],
});
const OPTIONS = [
  option('light', '轻度', 'Light', JSON.stringify({ zh: '只改错字', en: 'Fixes typos only' })),
  option('standard', '标准', 'Standard', 'Plain words'),
];
const DEEP = option('deep', '深度', 'Deep', null);
const SETTING = { polishMode: 'standard', polishModeOptions: OPTIONS, enableSearch: false };

const storedState = (page: Page) => page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? 'null')?.state, SETTINGS_KEY);
const selected = (page: Page) => page.getByRole('radio', { checked: true }).locator('.voice-option-label').allTextContents();
const banner = (page: Page) => page.locator('[data-notice]').textContent();
const searchSwitch = (page: Page) => page.getByRole('switch', { name: text.enable_search });

describe('voice settings section', () => {
  const harness = pageHarness({ settingsFile: { onboarding_completed: true } });

  // Signed in on the first page load; later loads keep what the page stored.
  async function openSettings(setting: unknown = SETTING, signedIn = true, stored: object = {}) {
    const server = signedIn ? { apiKey: SID, sid: SID, uid: UID } : { apiKey: null, sid: null, uid: null };
    await harness.context.addInitScript(
      ([key, state]) => {
        if (!localStorage.getItem(key)) localStorage.setItem(key, JSON.stringify({ state, version: 2 }));
      },
      [SETTINGS_KEY, { server, onboardingCompleted: true, ...stored }] as const,
    );
    harness.core.answer('get_tovi_setting', setting);
    harness.core.answer('get_user_info', { id: UID, name: 'A', email: null, isPremium: false, createdAt: '' });
    return harness.openWindow('main', '/settings');
  }

  test('shows the service values in the page and the cache; a second opening within 5 min asks nothing', async () => {
    harness.core.answer('list_hotwords', [{ id: 'h1', word: 'Tovi', createTime: '' }, { id: 'h2', word: 'ASR', createTime: '' }]);
    const { page, core } = await openSettings();
    await expect.poll(() => selected(page)).toEqual(['Standard']);
    expect(core.calls('set_auth_sid')).toContainEqual(expect.objectContaining({ args: { sid: SID, uid: UID } }));
    const light = page.getByRole('radio', { name: /^Light/ });
    expect(await light.textContent()).toBe('LightFixes typos only');
    expect(await light.getAttribute('title')).toBe('Fixes typos only');
    expect(await page.getByRole('radio', { name: 'Standard' }).getAttribute('title')).toBe('Plain words');
    expect(await searchSwitch(page).getAttribute('aria-checked')).toBe('false');
    await expect.poll(() => page.getByText('2 terms').count()).toBe(1);
    await expect.poll(async () => (await storedState(page)).toviSettingCache).toMatchObject({
      polishMode: 'standard',
      polishModeOptions: OPTIONS,
      enableSearch: false,
      hotwordCount: 2,
    });

    await page.reload();
    await expect.poll(() => page.getByText('2 terms').count()).toBe(1);
    await expect.poll(() => core.calls('list_hotwords').length).toBe(2);
    expect(core.calls('get_tovi_setting')).toHaveLength(1);
    expect(await selected(page)).toEqual(['Standard']);

    // Six minutes on, the copy is no longer trusted.
    await harness.context.clock.fastForward(360_000);
    await page.reload();
    await expect.poll(() => core.calls('get_tovi_setting').length).toBe(2);
  });

  test.each([
    ['a network failure', 'HTTP request failed: connection refused', en.settings.account.network_error],
    ['a service error', 'API error 500: polish mode unknown', en.server.error_generic],
  ])('a polish change refused by %s puts the old level back and says so', async (_name, error, message) => {
    const { page, core } = await openSettings();
    await expect.poll(() => selected(page)).toEqual(['Standard']);
    const update = core.defer('update_tovi_setting');
    await page.getByRole('radio', { name: /^Light/ }).click();
    expect((await update.called).args).toEqual({ apiUrl: expect.any(String), polishMode: 'light', enableSearch: false });
    expect(await selected(page)).toEqual(['Light']);
    expect((await storedState(page)).toviSettingCache.polishMode).toBe('light');

    update.reject(error);
    await expect.poll(() => banner(page)).toBe(message);
    expect(await selected(page)).toEqual(['Standard']);
    expect((await storedState(page)).toviSettingCache.polishMode).toBe('standard');
  });

  test('pressing the selected level sends nothing but ends the voice-settings tip', async () => {
    const { page, core } = await openSettings();
    await expect.poll(() => selected(page)).toEqual(['Standard']);
    await page.getByRole('radio', { name: 'Standard' }).click();
    await expect.poll(async () => (await storedState(page)).featureTipTracking.tips['voice-settings']?.interacted).toBe(true);
    expect(core.calls('update_tovi_setting')).toEqual([]);
  });

  test('an answer without smart search turns it on and writes true back without a polish level', async () => {
    const { page, core } = await openSettings({ ...SETTING, enableSearch: null });
    const writeBack = await core.waitForCall('update_tovi_setting');
    expect(Object.keys(writeBack.args).sort()).toEqual(['apiUrl', 'enableSearch']);
    expect(writeBack.args.enableSearch).toBe(true);
    expect(await searchSwitch(page).getAttribute('aria-checked')).toBe('true');

    // Switching it off sends only the switch; refused, it turns back on.
    core.rejectOnce('update_tovi_setting', 'HTTP request failed: timeout');
    await searchSwitch(page).click();
    await expect.poll(() => banner(page)).toBe(en.settings.account.network_error);
    expect(core.calls('update_tovi_setting')[1]!.args).toEqual({ apiUrl: expect.any(String), enableSearch: false });
    expect(await searchSwitch(page).getAttribute('aria-checked')).toBe('true');
    expect((await storedState(page)).toviSettingCache.enableSearch).toBe(true);
  });

  test('a level picked while the load is under way stands; only the new options are taken', async () => {
    // A copy too old to trust, shown while the service is asked.
    const staleCopy = { polishMode: 'standard', polishModeOptions: OPTIONS, hotwordCount: 0, enableSearch: false, cachedAt: 1 };
    const load = harness.core.defer('get_tovi_setting');
    const { page, core } = await openSettings(SETTING, true, { toviSettingCache: staleCopy });
    await load.called;
    expect(await selected(page)).toEqual(['Standard']);
    await page.getByRole('radio', { name: /^Light/ }).click();
    await core.waitForCall('update_tovi_setting');
    load.resolve({ polishMode: 'standard', polishModeOptions: [...OPTIONS, DEEP], enableSearch: true });
    await expect.poll(() => page.getByRole('radio', { name: 'Deep' }).count()).toBe(1);
    expect(await selected(page)).toEqual(['Light']);
    expect(await searchSwitch(page).getAttribute('aria-checked')).toBe('false');
    expect(harness.consoleLines('main')).toContain('log: [Settings] Skipping stale tovi setting response');
  });

  test('with no terms the dictionary row invites to add some and leads to the dictionary and back', async () => {
    const { page } = await openSettings();
    const link = page.getByRole('button', { name: new RegExp(`^${text.hotwords}`) });
    await expect.poll(() => link.textContent()).toBe(text.hotwords + text.hotwords_desc);
    await link.click();
    await page.locator('main[data-page="hotwords"]').waitFor();
    await page.getByRole('button', { name: en.common.back }).click();
    await page.locator('main[data-page="settings"]').waitFor();
  });

  test('signed out, every row asks to sign in and nothing is asked of the service', async () => {
    const { page, core } = await openSettings(SETTING, false);
    await expect.poll(() => page.getByText(text.login_required).count()).toBe(2);
    expect(await page.getByRole('radio').count()).toBe(0);
    expect(await searchSwitch(page).count()).toBe(0);
    expect(core.calls('get_tovi_setting')).toEqual([]);
    expect(core.calls('list_hotwords')).toEqual([]);
  });
});
