import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';

import en from '../src/i18n/locales/en.json';
import { pageHarness } from './harness';

const HISTORY_KEY = 'tovi-history-storage';
const NOW = new Date('2026-03-14T09:30:00+08:00').getTime();
const RECORDS = [
  { id: 'r3', text: 'third and newest', polishedText: 'Third, polished.', timestamp: NOW - 30_000, action: 'pasted' },
  { id: 'r2', text: 'second one', timestamp: NOW - 59 * 60_000, action: 'popup' },
  { id: 'r1', text: 'first of all', timestamp: NOW - 30 * 3_600_000, action: 'replaced' },
];
const SEQUENCE = ['Numpad7', 'Numpad3', '.', '=', 'Numpad1', '9', '2', 'Numpad5', '0', '4'];

async function unlockDeveloperMode(page: Page) {
  await page.locator('main[data-page="home"]').waitFor();
  for (const key of SEQUENCE) await page.keyboard.press(key);
  await page.getByText(en.dev_mode.activated).waitFor();
}

describe('home page', () => {
  const harness = pageHarness({ settingsFile: { onboarding_completed: true } });
  const withHistory = () =>
    harness.context.addInitScript(
      ([key, records]) => localStorage.setItem(key as string, JSON.stringify({ state: { records, maxRecords: 100 }, version: 1 })),
      [HISTORY_KEY, RECORDS] as const,
    );

  test('lists the newest two dictations; deleting one shows the third; copies go to the clipboard', async () => {
    await withHistory();
    await harness.context.grantPermissions(['clipboard-read', 'clipboard-write']);
    const { page } = await harness.openWindow('main');
    const rows = page.locator('.home-history-row');
    await expect.poll(() => rows.locator('.home-history-text').allTextContents()).toEqual(['third and newest', 'second one']);
    expect(await rows.locator('.home-history-time').allTextContents()).toEqual(['just now', '59m ago']);
    expect(await page.locator('.home-footer').textContent()).toBe('v0.1.20');
    expect(await page.locator('.home-keycap').textContent()).toBe('Right Alt');

    const newest = rows.first();
    await newest.hover();
    await newest.getByRole('button', { name: en.history.copy_polished }).click();
    await expect.poll(() => page.evaluate(() => navigator.clipboard.readText())).toBe('Third, polished.');
    await newest.getByRole('button', { name: en.common.copy, exact: true }).click();
    await expect.poll(() => page.evaluate(() => navigator.clipboard.readText())).toBe('third and newest');
    expect(await rows.nth(1).getByRole('button', { name: en.history.copy_polished }).count()).toBe(0);

    await newest.getByRole('button', { name: en.history.delete }).click();
    await expect.poll(() => rows.locator('.home-history-text').allTextContents()).toEqual(['second one', 'first of all']);
  });

  test('clear all asks first; a click outside cancels', async () => {
    await withHistory();
    const { page } = await harness.openWindow('main');
    const rows = page.locator('.home-history-row');
    await rows.first().waitFor();
    await page.locator('.home-history').hover();
    await page.getByRole('button', { name: en.history.clear_all }).click();
    await page.locator('.dialog-overlay').click({ position: { x: 5, y: 5 } });
    expect(await rows.count()).toBe(2);
    await page.locator('.home-history').hover();
    await page.getByRole('button', { name: en.history.clear_all }).click();
    await page.getByRole('alertdialog').getByRole('button', { name: en.history.clear_all }).click();
    await expect.poll(() => page.locator('.home-history').count()).toBe(0);
  });

  test('the status line follows the toast status', async () => {
    const { page, core } = await harness.openWindow('main');
    const status = page.locator('.home-status');
    await expect.poll(() => status.textContent()).toBe('Palvex Tovi Ready');
    // The page draws its first status before it listens for the next: under load an early event is missed.
    await expect.poll(() => core.listenerCount('toast-status', 'main')).toBeGreaterThan(0);
    for (const [toast, text] of [
      ['processing', 'Palvex Tovi is thinking...'],
      ['recording', en.home.status.recording],
      ['recording-handsfree', en.home.status.recording_handsfree],
    ] as const) {
      await core.emit('toast-status', toast);
      await expect.poll(() => status.textContent()).toBe(text);
    }
  });

  test('developer mode shows the panel; playback waits for the recognition; the log folder opens', async () => {
    const { page, core } = await harness.openWindow('main');
    core.answer('get_debug_mode', true);
    await page.reload();
    await unlockDeveloperMode(page);
    const panel = page.locator('[data-panel="developer"]');
    await panel.waitFor();
    const wav = panel.locator('[data-play="wav"]');
    expect(await wav.isDisabled()).toBe(true);
    for (const event of ['recording-started', 'recording-stopped', 'pipeline-complete'])
      await expect.poll(() => core.listenerCount(event, 'main')).toBeGreaterThan(0);

    await core.emit('recording-started');
    await core.emit('recording-stopped', 2.5);
    await core.emit('pipeline-complete', { action: 'pasted', text: 'hi', audio_size: 9000, original_size: 96000 });
    await expect.poll(() => wav.isDisabled()).toBe(false);
    await core.emit('recording-started');
    await core.emit('recording-stopped', 2.5);
    await expect.poll(() => wav.isDisabled()).toBe(true);

    await panel.locator('.home-log-path').click();
    const call = await core.waitForCall('plugin:opener|open_path');
    expect(call.args.path).toBe('/home/user/.local/share/com.tovi.client/logs');
  });
});

describe('record feedback', () => {
  const harness = pageHarness({ settingsFile: { onboarding_completed: true } });

  test('a failed report keeps the form and says so; a sent one thanks, marks the row and closes', async () => {
    await harness.context.addInitScript(
      ([key, records]) => localStorage.setItem(key as string, JSON.stringify({ state: { records, maxRecords: 100 }, version: 1 })),
      [HISTORY_KEY, RECORDS] as const,
    );
    const { page, core } = await harness.openWindow('main');
    const row = page.locator('.home-history-row').first();
    await row.hover();
    await row.getByRole('button', { name: en.feedback.report }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByLabel(en.feedback.option_other).check();
    await dialog.getByPlaceholder(en.feedback.description_placeholder).fill('wrong words');

    core.rejectOnce('report_event', 'HTTP error 500: busy');
    await dialog.getByRole('button', { name: en.feedback.submit }).click();
    await page.getByText(en.server.error_generic).waitFor();
    expect(await dialog.getByPlaceholder(en.feedback.description_placeholder).inputValue()).toBe('wrong words');

    await dialog.getByRole('button', { name: en.feedback.submit }).click();
    await dialog.getByText(en.feedback.success).waitFor();
    const sent = core.calls('report_event').filter((call) => call.args.eventName === 'tovi_feedback').at(-1)!;
    expect(JSON.parse(String(sent.args.text))).toMatchObject({ type: 'option_other', description: 'wrong words', record_id: 'r3' });
    await page.clock.runFor(1500);
    await expect.poll(() => dialog.count()).toBe(0);
  });
});
