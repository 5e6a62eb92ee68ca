import { describe, expect, test } from 'vitest';

import ar from '../src/i18n/locales/ar.json';
import de from '../src/i18n/locales/de.json';
import ja from '../src/i18n/locales/ja.json';
import ko from '../src/i18n/locales/ko.json';
import { openPaused } from './dictation-helpers';
import { pageHarness } from './harness';
import { stepsHarness } from './onboarding-steps';

const SETTINGS_KEY = 'tovi-settings-storage';
// This build's region names the app so.
const APP_NAME = 'Palvex Tovi';

describe('texts in the chosen language', () => {
  const harness = pageHarness({ settingsFile: { onboarding_completed: true, auth_sid: 's1', auth_uid: 'u1' } });
  const storeLanguage = (language: string, extra: object = {}) =>
    harness.context.addInitScript(
      ([key, state]) => localStorage.setItem(key as string, JSON.stringify({ state, version: 2 })),
      [SETTINGS_KEY, { language, ...extra }] as const,
    );

  // Korean puts the whole sentence after the key caps: the prefix is empty and shows nothing.
  test('the Korean shortcut tip starts with the key caps and ends with the sentence', async () => {
    await storeLanguage('ko', { hotkey: { key: 'Space', modifiers: ['Left Ctrl'] } });
    const { pages, core } = await openPaused(harness, 'feature-tip');
    await core.emitTo('feature-tip', 'feature-tip-shown', 'shortcut-hint');
    const lines = await pages['feature-tip'].locator('.tip-hint-line').evaluateAll((ps) =>
      ps.map((p) => {
        const caps = [...p.querySelectorAll('kbd')].map((kbd) => kbd.textContent!);
        const text = p.textContent!;
        const before = text.slice(0, text.indexOf(caps[0]!)).trim();
        const after = text.slice(text.lastIndexOf(caps.at(-1)!) + caps.at(-1)!.length).trim();
        return { before, caps, after };
      }),
    );
    const caps = ['Left Ctrl', 'Space'];
    expect(lines).toEqual([
      { before: '', caps, after: ko.feature_tip.shortcut_hint.hold_suffix },
      { before: '', caps, after: ko.feature_tip.shortcut_hint.press_suffix },
    ]);
  });

  test('an Arabic text puts the app name in its place', async () => {
    await storeLanguage('ar');
    const { page } = await harness.openWindow('main');
    const status = page.locator('.home-status');
    const expected = ar.home.status.ready.replace('{{appName}}', APP_NAME);
    await expect.poll(() => status.textContent()).toBe(expected);
  });

  test('a language chosen in the main window reaches an open result window', async () => {
    const { page: main, core } = await harness.openWindow('main');
    await core.waitForCall('set_auth_sid');
    const { page: result } = await harness.openWindow('result');
    await core.waitForLog('[Sync] Hotkey skipped: not main window (label=result)');
    await core.emitTo('result', 'result-show', { text: 'Answer', original_text: null, language: 'en', is_search: false, is_error: false });
    await result.locator('.result-card').waitFor();
    await core.emit('language-changed', { lang: 'ja' });
    await expect.poll(() => result.getByRole('button', { name: ja.common.copy }).count()).toBe(1);
    await expect.poll(() => main.locator('.home-status').textContent()).toBe(
      ja.home.status.ready.replace('{{appName}}', APP_NAME),
    );
  });
});

describe('tagged texts in the chosen language', () => {
  const { openStep } = stepsHarness();

  test('German emphasises the recommended key where the sentence puts it', async () => {
    const { page } = await openStep(4, { language: 'de' });
    const chip = page.locator('.shortcut-chip');
    await expect.poll(() => chip.textContent()).toBe('Alt rechts');
    const sentence = await chip.evaluate((element) => element.parentElement!.textContent);
    expect(sentence).toContain(de.onboarding.v2.keyboard.recommendation_v2.replace(/<\/?1>/g, ''));
  });
});
