// The onboarding's tries: what a finished dictation does to each try's box, the translate example
// in Chinese, the search demo's timing and the command try's pointer hint.
import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';

import { stepBack, stepOn, stepsHarness } from './onboarding-steps';

const { harness, openStep } = stepsHarness();

const EXAMPLE = 'Socrates was a total legend. The guy asked questions till everyone got schooled.';

// Walks to the step before the try, stops the pages' clock (from here on time moves only when the
// test says), then enters the try and waits until it hears the dictation results.
async function openTry(step: number, settings?: Parameters<typeof openStep>[1]) {
  const opened = await openStep(step - 1, settings);
  const now = await opened.page.evaluate(() => Date.now());
  await harness.context.clock.pauseAt(now + 100);
  await stepOn(opened.page);
  await expect.poll(() => opened.core.listenerCount('pipeline-complete', 'onboarding')).toBe(1);
  return opened;
}

const box = (page: Page) => page.locator('textarea');
const complete = (action: string, text: string | null) => harness.core.emit('pipeline-complete', { action, text });

describe('dictation and translate tries', () => {
  test.each([
    // content before, result → content 150 ms later (the other actions: the unit table of the rule)
    ['a pasted text is appended', 'notes: ', 'pasted', 'hello', 'notes: hello'],
    ['a pasted text already in the box stays once', 'notes: hello world', 'pasted', 'hello', 'notes: hello world'],
    ['an empty text changes nothing', 'notes', 'pasted', '', 'notes'],
    ['a replaced result changes nothing', 'notes', 'replaced', 'hello', 'notes'],
  ] as const)('%s', async (_name, before, action, text, after) => {
    const { page } = await openTry(5);
    await box(page).fill(before);
    await complete(action, text);
    await harness.context.clock.runFor(100);
    expect(await box(page).inputValue()).toBe(before);
    await harness.context.clock.runFor(60);
    await expect.poll(() => box(page).inputValue()).toBe(after);
  });

  test('the box has the focus on entry and again after a result landed', async () => {
    const { page } = await openTry(7);
    await expect.poll(() => page.evaluate(() => document.activeElement?.tagName)).toBe('TEXTAREA');
    await page.getByRole('button', { name: 'Continue' }).focus();
    await complete('pasted', 'Wie spät ist es dort?');
    await harness.context.clock.runFor(200);
    await expect.poll(() => page.evaluate(() => document.activeElement?.tagName)).toBe('TEXTAREA');
    expect(await box(page).inputValue()).toBe('Wie spät ist es dort?');
    expect(harness.consoleLines('onboarding').filter((line) => line.startsWith('log: [Dictation] Recognition event received:'))).toHaveLength(1);
  });

  test('a result pending when the try is left is dropped', async () => {
    const { page } = await openTry(5);
    await complete('pasted', 'late');
    await page.getByRole('button', { name: 'Continue' }).click();
    await stepBack(page);
    await harness.context.clock.runFor(300);
    expect(await box(page).inputValue()).toBe('');
  });

  test.each([
    ['en', 'What time is it over there now? Translate into Chinese'],
    ['zh-CN', '那边现在几点了？翻译成英文'],
  ])('the translate example in %s', async (language, example) => {
    const { page } = await openTry(7, { language });
    expect(await page.getByTestId('try-saying').locator('.try-saying-example').textContent()).toBe(`“${example}”`);
  });

  test('the hotkey label in the instruction and the placeholder', async () => {
    const { page } = await openTry(5, { hotkey: { key: 'Space', modifiers: ['Globe', 'Left Shift'] } });
    expect(await page.locator('.try-chip').textContent()).toBe('Fn + Left Shift + Space');
    // ", start speaking" follows the chip closely, as a comma follows a word.
    const gapBeforeComma = await page.locator('.try-chip').evaluate((chip) => {
      const comma = document.createRange();
      comma.setStart(chip.nextSibling!, 0);
      comma.setEnd(chip.nextSibling!, 1);
      return comma.getBoundingClientRect().left - chip.getBoundingClientRect().right;
    });
    expect(gapBeforeComma).toBeLessThan(1);
    expect(await box(page).getAttribute('placeholder')).toBe('Hold [Fn + Left Shift + Space] key to start speaking...');
  });
});

describe('search try', () => {
  test('plays the demo: listening after 1 s, the words one by one, thinking, the answer, and again', async () => {
    const { page } = await openTry(6);
    const demo = page.locator('.search-demo');
    const text = page.getByTestId('search-demo-text');
    const characters = 'Search for what is the current price of cotton futures?'.length;
    const clock = harness.context.clock;
    expect(await demo.getAttribute('data-phase')).toBe('idle');
    await clock.runFor(1000);
    await expect.poll(() => demo.getAttribute('data-phase')).toBe('listening');
    await clock.runFor(100 + 4 * 100);
    await expect.poll(() => text.textContent()).toBe('Sear');
    await clock.runFor((characters - 4) * 100);
    await expect.poll(() => text.textContent()).toBe('Search for what is the current price of cotton futures?');
    expect(await text.locator('strong').textContent()).toBe('Search for ');
    await clock.runFor(100 + 600 - 1);
    expect(await demo.getAttribute('data-phase')).toBe('listening');
    await clock.runFor(1);
    await expect.poll(() => demo.getAttribute('data-phase')).toBe('processing');
    await clock.runFor(600);
    await expect.poll(() => demo.getAttribute('data-phase')).toBe('result');
    await expect.poll(() => page.getByText(/cotton futures contract/).count()).toBe(1);
    await clock.runFor(8000);
    await expect.poll(() => demo.getAttribute('data-phase')).toBe('idle');
    await clock.runFor(1000);
    await expect.poll(() => demo.getAttribute('data-phase')).toBe('listening');
  });

  test('a result is only logged', async () => {
    await openTry(6);
    await complete('pasted', 'x');
    await expect
      .poll(() => harness.consoleLines('onboarding').some((line) => line.startsWith('log: [SearchTest] Recognition event received:')))
      .toBe(true);
  });
});

describe('command try', () => {
  const hint = (page: Page) => page.getByTestId('command-hint');
  const card = (page: Page) => page.getByTestId('try-saying');

  test('"replaced" replaces the whole box after 150 ms; a text already there stays', async () => {
    const { page } = await openTry(8);
    expect(await box(page).inputValue()).toBe(EXAMPLE);
    await complete('replaced', 'Socrates was a total legend.');
    await harness.context.clock.runFor(160);
    expect(await box(page).inputValue()).toBe(EXAMPLE);
    await complete('replaced', 'A philosopher of rare distinction.');
    await harness.context.clock.runFor(160);
    await expect.poll(() => box(page).inputValue()).toBe('A philosopher of rare distinction.');
    await complete('pasted', 'Plain words.');
    await harness.context.clock.runFor(160);
    await expect.poll(() => box(page).inputValue()).toBe('Plain words.');
  });

  test('selecting text hides the hint and clearing shows it again, until a result hides it for good', async () => {
    const { page } = await openTry(8);
    expect(await hint(page).count()).toBe(1);
    expect(await card(page).count()).toBe(0);

    await box(page).evaluate((area: HTMLTextAreaElement) => (area.focus(), area.setSelectionRange(0, 8)));
    await expect.poll(() => hint(page).count()).toBe(0);
    expect(await card(page).count()).toBe(1);
    await box(page).evaluate((area: HTMLTextAreaElement) => area.setSelectionRange(3, 3));
    await expect.poll(() => hint(page).count()).toBe(1);
    expect(await card(page).count()).toBe(0);

    await complete('error', null);
    await expect.poll(() => hint(page).count()).toBe(0);
    expect(await card(page).count()).toBe(1);
    await box(page).evaluate((area: HTMLTextAreaElement) => (area.setSelectionRange(0, 8), area.setSelectionRange(2, 2)));
    await harness.context.clock.runFor(200);
    expect(await hint(page).count()).toBe(0);
    expect(await box(page).inputValue()).toBe(EXAMPLE);
  });

  test('the hint stands right of the text end, or below it when its label does not fit', async () => {
    const { page } = await openTry(8);
    const placement = async () => {
      const element = hint(page);
      const hintBox = (await element.boundingBox())!;
      const areaBox = (await box(page).boundingBox())!;
      return { overflow: await element.getAttribute('data-overflow'), left: hintBox.x - areaBox.x, top: hintBox.y - areaBox.y };
    };
    await box(page).fill('Hi');
    const short = await placement();
    expect(short.overflow).toBe('false');
    expect(short.left).toBeGreaterThan(50);

    // One unwrapped line that ends near the right edge leaves no room for the label.
    await box(page).evaluate((area: HTMLTextAreaElement) => (area.style.whiteSpace = 'pre'));
    await box(page).fill('w'.repeat(Math.floor((await box(page).evaluate((area) => area.clientWidth)) / 14)));
    await expect.poll(() => hint(page).getAttribute('data-overflow')).toBe('true');
    expect((await placement()).left).toBe(25);
  });
});
