import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';

import en from '../src/i18n/locales/en.json';
import { openPaused, settle } from './dictation-helpers';
import type { FakeCore } from './fake-core';
import { pageHarness, type PageHarness } from './harness';

const SETTINGS_KEY = 'tovi-settings-storage';
const DONE = { onboarding_completed: true };
const SIGNED_IN = { ...DONE, auth_sid: 's1', auth_uid: 'u1' };

const storedTip = (page: Page) =>
  page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? 'null')?.state.featureTipTracking.tips['voice-settings'] ?? null, SETTINGS_KEY);
const dismissals = (core: FakeCore) => core.calls('dismiss_feature_tip', 'feature-tip').length;
const card = (page: Page) => page.locator('main[data-page="feature-tip"] > *');

describe('feature tip window', () => {
  const harness = pageHarness({ settingsFile: DONE });

  test.each([
    ['shortcut-hint', 4000],
    ['recording-ended', 10_000],
    ['voice-settings', 8000],
    ['mic-busy-error', 5000],
    ['a-tip-from-the-future', 8000],
  ])('%s is dismissed after %s ms', async (tipType, ms) => {
    const { pages, core, advance } = await openPaused(harness, 'feature-tip');
    await core.emitTo('feature-tip', 'feature-tip-shown', tipType);
    await expect.poll(() => card(pages['feature-tip']).count()).toBe(tipType === 'a-tip-from-the-future' ? 0 : 1);
    await advance(ms - 1);
    await settle();
    expect(dismissals(core)).toBe(0);
    await advance(1);
    await expect.poll(() => dismissals(core)).toBe(1);
    await expect.poll(() => card(pages['feature-tip']).count()).toBe(0);
  });

  test.each([
    ['mic-busy-error', en.errors.mic_error_title, en.errors.build_stream_error],
    ['mic-permission-error', en.errors.mic_error_title, en.errors.mic_permission_denied],
    ['recording-warning', 'Recording session will end in less than 1 minute', en.recording_limit.body.replace('{{minutes}}', '6')],
    ['recording-ended', en.recording_limit.ended_title, en.recording_limit.body.replace('{{minutes}}', '6')],
  ])('%s: "%s"', async (tipType, title, text) => {
    const { pages, core } = await openPaused(harness, 'feature-tip');
    await core.emitTo('feature-tip', 'feature-tip-shown', tipType);
    const page = pages['feature-tip'];
    expect(await page.getByRole('heading').innerText()).toBe(title);
    await expect.poll(() => page.getByText(text).count()).toBe(1);
    await page.getByRole('button', { name: en.common.close }).click();
    await expect.poll(() => dismissals(core)).toBe(1);
    await expect.poll(() => card(page).count()).toBe(0);
  });

  test('the shortcut hint shows every modifier and then the key, in both lines', async () => {
    await harness.context.addInitScript(
      (key) => localStorage.setItem(key, JSON.stringify({ state: { hotkey: { key: 'Space', modifiers: ['Ctrl', 'Right Alt'] } }, version: 2 })),
      SETTINGS_KEY,
    );
    const { pages, core } = await openPaused(harness, 'feature-tip');
    await core.emitTo('feature-tip', 'feature-tip-shown', 'shortcut-hint');
    const lines = await pages['feature-tip'].locator('.tip-hint-line').evaluateAll((ps) =>
      ps.map((p) => [...p.querySelectorAll('kbd')].map((kbd) => kbd.textContent)),
    );
    expect(lines).toEqual([
      ['Ctrl', 'Right Alt', 'Space'],
      ['Ctrl', 'Right Alt', 'Space'],
    ]);
  });
});

describe('voice-settings tip', () => {
  const harness = pageHarness({ settingsFile: SIGNED_IN });

  async function openSignedIn(h: PageHarness) {
    const opened = await openPaused(h, 'main', 'feature-tip');
    await opened.core.waitForCall('set_auth_sid', (call) => call.args.sid === 's1');
    return opened;
  }

  test('"Go to Settings" opens the settings and ends the tip for good; the cross does not', async () => {
    const { pages, core } = await openSignedIn(harness);
    const page = pages['feature-tip'];
    await core.emitTo('feature-tip', 'feature-tip-shown', 'voice-settings');
    await page.getByRole('button', { name: en.common.close }).click();
    await expect.poll(() => dismissals(core)).toBe(1);
    expect(await storedTip(page)).toBeNull();

    await core.emitTo('feature-tip', 'feature-tip-shown', 'voice-settings');
    await page.getByRole('button', { name: en.feature_tip.voice_settings.action }).click();
    await expect.poll(() => dismissals(core)).toBe(2);
    expect(await storedTip(page)).toEqual({ shownDates: [], interacted: true });
    await expect.poll(() => core.calls('show_main_window', 'main')).toHaveLength(1);
    await expect.poll(() => pages.main.evaluate(() => location.pathname)).toBe('/settings');
    // The main window's copy follows, so the next recording offers nothing.
    await expect.poll(async () => (await storedTip(pages.main))?.interacted).toBe(true);
    await core.emit('recording-started');
    await settle();
    expect(core.calls('show_feature_tip_cmd')).toEqual([]);
  });

  test('two starts 200 ms apart ask once, 500 ms after the second; the day is counted', async () => {
    const { pages, core, advance } = await openSignedIn(harness);
    await core.emit('recording-started');
    await advance(200);
    await core.emit('recording-started');
    await settle();
    await advance(499);
    await settle();
    expect(core.calls('show_feature_tip_cmd')).toEqual([]);
    await advance(1);
    await expect.poll(() => core.calls('show_feature_tip_cmd').map((call) => call.args)).toEqual([{ tipType: 'voice-settings' }]);
    expect(await storedTip(pages.main)).toEqual({ shownDates: ['2026-03-14'], interacted: false });
    // The same UTC day again: nothing.
    await core.emit('recording-started');
    await settle();
    await advance(1000);
    await settle();
    expect(core.calls('show_feature_tip_cmd')).toHaveLength(1);
  });

  test('nothing while the onboarding window is visible', async () => {
    const { pages, core, advance } = await openSignedIn(harness);
    core.visible.set('onboarding', true);
    await core.emit('recording-started');
    await settle();
    await advance(1000);
    await settle();
    expect(core.calls('show_feature_tip_cmd')).toEqual([]);
    expect(await storedTip(pages.main)).toBeNull();
    expect(harness.consoleLines('main')).toContain('log: [FeatureTip] Onboarding is visible, aborting tip.');
  });
});

describe('voice-settings tip across UTC midnight', () => {
  // 07:59:50 on the 15th in Shanghai, still the 14th in UTC.
  const harness = pageHarness({ settingsFile: SIGNED_IN, now: new Date('2026-03-14T23:59:50Z') });

  test('counts UTC days, not local ones', async () => {
    const { pages, core, advance } = await openPaused(harness, 'main');
    await core.waitForCall('set_auth_sid', (call) => call.args.sid === 's1');
    await core.emit('recording-started');
    await settle();
    await advance(500);
    await expect.poll(() => core.calls('show_feature_tip_cmd')).toHaveLength(1);
    await advance(20_000);
    await core.emit('recording-started');
    await settle();
    await advance(500);
    await expect.poll(() => core.calls('show_feature_tip_cmd')).toHaveLength(2);
    expect(await storedTip(pages.main)).toEqual({ shownDates: ['2026-03-14', '2026-03-15'], interacted: false });
  });
});
