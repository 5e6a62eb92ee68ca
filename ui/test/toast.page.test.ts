import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';

import en from '../src/i18n/locales/en.json';
import { openPaused, settle } from './dictation-helpers';
import { pageHarness } from './harness';

const harness = pageHarness({ settingsFile: { onboarding_completed: true } });

const pill = (page: Page) => page.locator('[data-toast-status]');
const barHeights = (page: Page) =>
  page.locator('[data-bars] > span').evaluateAll((bars) => bars.map((bar) => (bar as HTMLElement).getBoundingClientRect().height));
const shown = async (page: Page) => ({
  bars: await page.locator('[data-bars] > span').count(),
  text: (await pill(page).count()) ? await pill(page).innerText() : null,
  buttons: await page.getByRole('button').count(),
  dots: await page.locator('[data-dots] > span').count(),
});

describe('the pill', () => {
  test('draws what the last status asks for', async () => {
    const { pages, core } = await openPaused(harness, 'toast');
    const page = pages.toast;
    expect(await shown(page)).toEqual({ bars: 0, text: null, buttons: 0, dots: 0 });
    const cases: [string, Awaited<ReturnType<typeof shown>>][] = [
      ['recording', { bars: 5, text: en.toast.listening, buttons: 0, dots: 0 }],
      ['recording-handsfree', { bars: 9, text: '', buttons: 2, dots: 0 }],
      ['processing', { bars: 0, text: en.toast.thinking, buttons: 0, dots: 3 }],
      ['login-dots', { bars: 0, text: '', buttons: 0, dots: 8 }],
      ['something-new', { bars: 0, text: '', buttons: 0, dots: 0 }],
      ['hidden', { bars: 0, text: null, buttons: 0, dots: 0 }],
    ];
    for (const [status, expected] of cases) {
      await core.emit('toast-status', status);
      await expect.poll(async () => ({ status, ...(await shown(page)) })).toEqual({ status, ...expected });
    }
    expect(harness.consoleLines('toast')).toContain('log: [Toast] Status changed: login-dots');
    // Only the pill is drawn: the page around it is transparent.
    expect(await page.evaluate(() => getComputedStyle(document.body).backgroundColor)).toBe('rgba(0, 0, 0, 0)');
  });

  test.each([
    [0, 4, 8],
    [1, 8.8, 18],
  ])('at level %s the bars settle between %s and %s px', async (level, low, high) => {
    const { pages, core, advance } = await openPaused(harness, 'toast');
    await core.emit('audio-level', level);
    await core.emit('toast-status', 'recording');
    await expect.poll(() => barHeights(pages.toast)).toHaveLength(5);
    await advance(2000);
    const heights = await barHeights(pages.toast);
    expect(heights).toHaveLength(5);
    for (const height of heights) {
      expect(height).toBeGreaterThanOrEqual(low - 0.01);
      expect(height).toBeLessThanOrEqual(high + 0.01);
    }
  });

  test('the level of the last recording carries over, and hands-free starts its 9 bars again at 6 px', async () => {
    const { pages, core, advance } = await openPaused(harness, 'toast');
    await core.emit('toast-status', 'recording');
    await core.emit('audio-level', 1);
    await core.emit('toast-status', 'hidden');
    await core.emit('toast-status', 'recording');
    await expect.poll(() => barHeights(pages.toast)).toHaveLength(5);
    await advance(2000);
    expect(Math.min(...(await barHeights(pages.toast)))).toBeGreaterThanOrEqual(8.8 - 0.01);
    await core.emit('toast-status', 'recording-handsfree');
    await expect.poll(() => barHeights(pages.toast)).toEqual(Array(9).fill(6));
  });

  test('the countdown shows in the last minute of hands-free only', async () => {
    const { pages, core, advance } = await openPaused(harness, 'toast');
    const countdown = () => pages.toast.locator('[data-countdown]').allInnerTexts();
    // The level bars stay off screen for most of the six minutes: a minute of animation frames
    // under the test clock takes the test about 20 s.
    await core.emit('recording-started');
    await advance(299_000);
    await core.emit('toast-status', 'recording-handsfree');
    await expect.poll(countdown).toEqual([]);
    await advance(1000);
    await expect.poll(countdown).toEqual(['01:00']);
    expect(await pages.toast.locator('[data-countdown]').evaluate((element) => getComputedStyle(element).color)).toBe('rgb(255, 137, 4)');
    await core.emit('toast-status', 'recording');
    await expect.poll(countdown).toEqual([]);
    await core.emit('toast-status', 'hidden');
    await advance(59_000);
    await core.emit('toast-status', 'recording-handsfree');
    await expect.poll(countdown).toEqual(['00:01']);
    await advance(1000);
    await expect.poll(countdown).toEqual(['00:00']);
    await advance(3000);
    await expect.poll(countdown).toEqual(['00:00']);
  });

  test('the buttons pass the press on to the core', async () => {
    const { pages, core } = await openPaused(harness, 'toast');
    await core.emit('toast-status', 'recording-handsfree');
    await pages.toast.getByRole('button', { name: en.common.cancel }).click();
    await pages.toast.getByRole('button', { name: en.common.confirm }).click();
    await settle();
    const handsFree = new Set(['cancel_handsfree_recording', 'frontend_hands_free_toggle']);
    expect(core.calls(undefined, 'toast').map((call) => call.command).filter((c) => handsFree.has(c))).toEqual([
      'cancel_handsfree_recording',
      'frontend_hands_free_toggle',
    ]);
  });

  test('the thinking dots keep their own animation whatever the page\'s style sheet names', async () => {
    const { pages, core } = await openPaused(harness, 'toast');
    await pages.toast.addStyleTag({ content: '@keyframes bounce { from { opacity: 0 } to { opacity: 0 } }' });
    await core.emit('toast-status', 'processing');
    const animations = await pages.toast
      .locator('[data-dots="thinking"] > span')
      .evaluateAll((dots) => dots.map((dot) => [getComputedStyle(dot).animationName, getComputedStyle(dot).animationDelay]));
    expect(animations.map(([, delay]) => delay)).toEqual(['0s', '0.16s', '0.32s']);
    for (const [name] of animations) expect(name).not.toBe('bounce');
  });
});
