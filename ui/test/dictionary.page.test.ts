import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';

import en from '../src/i18n/locales/en.json';
import type { Call } from './fake-core';
import { pageHarness } from './harness';

const SETTINGS_KEY = 'tovi-settings-storage';
const SID = 'sid-77d0';
const text = en.hotwords;
const term = (id: string, word: string) => ({ id, word, createTime: '2026-03-14 09:00:00' });
const TERMS = [term('1', 'Qornet'), term('2', 'Tovi'), term('3', 'ASR')];
// The service answers an add with the new term.
const added = (args: Record<string, unknown>) => term(`new-${String(args.word)}`, String(args.word));
const settle = () => new Promise((resolve) => setTimeout(resolve, 200));

const words = (page: Page) => page.locator('.dictionary-word').allTextContents();
const banner = (page: Page) => page.locator('[data-notice]');
const bannerText = (page: Page) => banner(page).textContent();
const storedState = (page: Page) => page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? 'null')?.state, SETTINGS_KEY);
const addField = (page: Page) => page.getByPlaceholder(text.input_placeholder);
const row = (page: Page, word: string) => page.locator(`.dictionary-row[data-word="${word}"]`);

async function menuItem(page: Page, name: string) {
  await page.locator('.dictionary-split-arrow').click();
  await page.getByRole('menuitem', { name }).click();
}

describe('dictionary page', () => {
  const harness = pageHarness({ settingsFile: { onboarding_completed: true } });

  async function openDictionary(list: unknown[] = TERMS) {
    await harness.context.addInitScript(
      ([key, state]) => localStorage.setItem(key, JSON.stringify({ state, version: 2 })),
      [SETTINGS_KEY, { server: { apiKey: SID, sid: SID, uid: 'u1' }, onboardingCompleted: true, toviSettingCache: { polishMode: 'standard', polishModeOptions: [], hotwordCount: 3, enableSearch: true, cachedAt: 1 } }] as const,
    );
    harness.core.answer('list_hotwords', list);
    harness.core.answer('add_hotword', added);
    const opened = await harness.openWindow('main', '/hotwords');
    await expect.poll(() => words(opened.page)).toEqual(list.map((item) => (item as { word: string }).word));
    return opened;
  }

  async function importFile(page: Page, content: string) {
    const chooser = page.waitForEvent('filechooser');
    await menuItem(page, text.import);
    await (await chooser).setFiles({ name: 'terms.txt', mimeType: 'text/plain', buffer: Buffer.from(content, 'utf8') });
  }

  test('opening ends the voice-settings tip; a failed load offers Retry; an empty list exports nothing', async () => {
    harness.core.rejectOnce('list_hotwords', 'HTTP request failed: offline');
    const { page } = await openDictionary([]);
    await expect.poll(() => page.getByText(text.load_error_title).count()).toBe(1);
    expect((await storedState(page)).featureTipTracking.tips['voice-settings'].interacted).toBe(true);
    await page.getByRole('button', { name: text.load_error_retry }).click();
    await expect.poll(() => page.getByText(text.empty_title).count()).toBe(1);

    await page.locator('.dictionary-split-arrow').click();
    const enabled = (name: string) => page.getByRole('menuitem', { name }).isEnabled();
    expect([await enabled(text.import), await enabled(text.export), await enabled(text.clear)]).toEqual([true, false, false]);
    await page.getByRole('heading', { name: text.title }).click();
    await expect.poll(() => page.getByRole('menu').count()).toBe(0);
  });

  test('adding: a listed term lights up, an over-long one is refused and kept, a new one goes on top', async () => {
    const { page, core } = await openDictionary();
    await page.getByRole('button', { name: text.add_word }).click();
    await addField(page).fill(' Tovi ');
    await addField(page).press('Enter');
    await expect.poll(() => row(page, 'Tovi').getAttribute('data-highlighted')).toBe('true');
    expect(await addField(page).inputValue()).toBe('');
    await harness.context.clock.runFor(1_600);
    await expect.poll(() => row(page, 'Tovi').getAttribute('data-highlighted')).toBeNull();

    await addField(page).fill('x'.repeat(51));
    await addField(page).press('Enter');
    await expect.poll(() => bannerText(page)).toBe('Term must be 50 characters or less');
    expect(await addField(page).inputValue()).toBe('x'.repeat(51));

    await addField(page).fill('x'.repeat(50));
    await page.getByRole('button', { name: en.common.confirm }).click();
    await expect.poll(() => words(page)).toEqual(['x'.repeat(50), 'Qornet', 'Tovi', 'ASR']);
    expect(core.calls('add_hotword').map((call) => call.args.word)).toEqual(['x'.repeat(50)]);
    expect(await addField(page).inputValue()).toBe('');
    expect(await addField(page).evaluate((input) => input === document.activeElement)).toBe(true);
  });

  test('import adds the file\'s new terms one at a time, each after the last was answered', async () => {
    const { page, core } = await openDictionary([term('1', 'Qornet')]);
    const first = core.defer('add_hotword');
    await importFile(page, '\uFEFFA\r\n  B  \r\n\r\nA\r\nQornet\r\n' + 'y'.repeat(51) + '\r\n');
    expect((await first.called).args.word).toBe('A');
    await expect.poll(() => page.locator('.dictionary-status').textContent()).toBe(text.importing);
    await settle();
    expect(core.calls('add_hotword')).toHaveLength(1);
    first.resolve(term('a', 'A'));
    await expect.poll(() => words(page)).toEqual(['Qornet', 'A', 'B']);
    expect(core.calls('add_hotword').map((call) => call.args.word)).toEqual(['A', 'B']);
    expect(await bannerText(page)).toBe('Imported 2 new terms');
    expect(await banner(page).getAttribute('data-notice')).toBe('success');

    // The same file again: nothing new, nothing sent.
    await importFile(page, 'A\nB\n');
    await expect.poll(() => banner(page).getAttribute('data-notice')).toBe('info');
    expect(await bannerText(page)).toBe(text.import_empty);
    expect(core.calls('add_hotword')).toHaveLength(2);
  });

  test('a term the service refuses during an import is skipped; the others stay', async () => {
    const { page, core } = await openDictionary([term('1', 'Qornet')]);
    core.answer('add_hotword', (args: Record<string, unknown>) => {
      if (args.word === 'B') throw 'API error 400: word rejected';
      return added(args);
    });
    await importFile(page, 'A\nB\nC');
    await expect.poll(() => bannerText(page)).toBe('Imported 2 new terms');
    expect(await words(page)).toEqual(['Qornet', 'A', 'C']);
    expect(core.calls('add_hotword').map((call) => call.args.word)).toEqual(['A', 'B', 'C']);
    expect(harness.consoleLines('main')).toContain('error: [Hotwords] Import failed for word: B API error 400: word rejected');
  });

  test('a file of blank lines imports nothing', async () => {
    const { page, core } = await openDictionary();
    await importFile(page, '\n  \r\n\n');
    await expect.poll(() => bannerText(page)).toBe(text.import_empty);
    expect(await banner(page).getAttribute('data-notice')).toBe('error');
    expect(core.calls('add_hotword')).toEqual([]);
  });

  test('export writes the shown terms to the chosen file; a cancelled dialog writes nothing', async () => {
    const { page, core } = await openDictionary();
    core.answerOnce('plugin:dialog|save', null);
    await menuItem(page, text.export);
    await core.waitForCall('plugin:dialog|save');
    await settle();
    expect(core.calls('write_text_file')).toEqual([]);
    expect(await banner(page).count()).toBe(0);

    core.answerOnce('plugin:dialog|save', '/home/user/Documents/terms.txt');
    await menuItem(page, text.export);
    const written: Call = await core.waitForCall('write_text_file');
    expect(core.calls('plugin:dialog|save')[1]!.args).toEqual({
      options: { defaultPath: 'hotwords.txt', filters: [{ name: text.title, extensions: ['txt'] }] },
    });
    expect(written.args).toEqual({ path: '/home/user/Documents/terms.txt', content: 'Qornet\nTovi\nASR' });
    await expect.poll(() => bannerText(page)).toBe('Exported 3 terms');
  });

  test('a failed delete brings back only that term, beside one added meanwhile', async () => {
    const { page, core } = await openDictionary();
    const deletion = core.defer('delete_hotword');
    await row(page, 'Tovi').hover();
    await row(page, 'Tovi').getByRole('button', { name: en.history.delete }).click();
    expect((await deletion.called).args).toEqual({ apiUrl: expect.any(String), hotwordId: '2' });
    expect(await words(page)).toEqual(['Qornet', 'ASR']);

    await page.getByRole('button', { name: text.add_word }).click();
    await addField(page).fill('Palvex');
    await addField(page).press('Enter');
    await expect.poll(() => words(page)).toEqual(['Palvex', 'Qornet', 'ASR']);

    deletion.reject('HTTP request failed: offline');
    await expect.poll(() => bannerText(page)).toBe(en.settings.account.network_error);
    expect(await words(page)).toEqual(['Palvex', 'Qornet', 'Tovi', 'ASR']);
  });

  test.each([
    ["another term's text", 'ASR', [], ['Qornet', 'Tovi', 'ASR']],
    ['a new text', ' Tovi Pro ', [{ apiUrl: expect.any(String), hotwordId: '2', word: 'Tovi Pro' }], ['Qornet', 'Tovi Pro', 'ASR']],
  ])('editing a term to %s', async (_name, typed, updates, shown) => {
    const { page, core } = await openDictionary();
    core.answer('update_hotword', (args: Record<string, unknown>) => term(String(args.hotwordId), String(args.word)));
    await row(page, 'Tovi').click();
    const field = page.locator('.dictionary-row[data-editing] input');
    expect(await field.inputValue()).toBe('Tovi');
    await field.fill(typed);
    await field.press('Enter');
    await expect.poll(() => field.count()).toBe(0);
    await expect.poll(() => words(page)).toEqual(shown);
    expect(core.calls('update_hotword').map((call) => call.args)).toEqual(updates);
    expect(core.calls('delete_hotword')).toEqual([]);
    expect(await banner(page).count()).toBe(0);
  });

  test('clear, once confirmed, empties the list and the cached count', async () => {
    const { page, core } = await openDictionary();
    await menuItem(page, text.clear);
    await page.locator('.dialog-overlay').click({ position: { x: 5, y: 5 } });
    expect(core.calls('clear_hotwords')).toEqual([]);

    await menuItem(page, text.clear);
    await page.getByRole('alertdialog').getByText(text.clear_confirm).waitFor();
    await page.getByRole('alertdialog').getByRole('button', { name: en.common.confirm }).click();
    await expect.poll(() => page.getByText(text.empty_title).count()).toBe(1);
    expect(core.calls('clear_hotwords')).toHaveLength(1);
    expect((await storedState(page)).toviSettingCache.hotwordCount).toBe(0);
    expect(await bannerText(page)).toBe(text.clear_success);
  });
});
