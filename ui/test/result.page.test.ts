import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';

import type { ResultContent } from '../src/bridge/commands';
import en from '../src/i18n/locales/en.json';
import { pageHarness } from './harness';
import { buildAnswer, HOSTILE_ANSWERS } from './hostile-answers';

const harness = pageHarness();

// The size the core gives the window before it fits it.
const WINDOW = { width: 520, height: 420 };

function content(text: string, original: string | null = null, extra: Partial<ResultContent> = {}): ResultContent {
  return { text, original_text: original, language: 'en', is_search: false, is_error: false, ...extra };
}

// The result window with its listeners in place (the page asks for the pending result after them).
async function openResult(viewport = WINDOW) {
  const opened = await harness.openWindow('result');
  await opened.page.setViewportSize(viewport);
  await opened.core.waitForCall('get_pending_result');
  return opened;
}

const card = (page: Page) => page.locator('.result-card');
const opacity = (page: Page) => card(page).evaluate((element) => getComputedStyle(element).opacity);
const cardHeight = (page: Page) => card(page).evaluate((element) => element.getBoundingClientRect().height);
const updateResultContent = (page: Page, ...args: unknown[]) =>
  page.evaluate((a) => (window.__updateResultContent as (...x: unknown[]) => void)(...a), args);
// Two frames and a round trip: anything the page was going to do about the last change has started.
const settle = (page: Page) =>
  page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==',
  'base64',
);

const HOSTILE = [
  '| Element | Mass |',
  '| --- | --- |',
  '| H | 1.008 |',
  '',
  'Energy $E = mc^2$ and integrals:',
  '',
  '$$\\int_0^1 x\\,dx$$',
  '',
  '$$',
  '\\sum_{n=1}^\\infty \\frac{1}{n^2}',
  '$$',
  '',
  'Water is $\\ce{H2O}$.',
  '',
  'Broken $\\frac{$ formula.',
  '',
  '<script>window.__ran = "script"</script>',
  '',
  '<img src=x onerror="window.__ran = \'img\'">',
  '',
  'Links: [run](javascript:alert(1)) [mail](mailto:team@example.com) [chat](irc://irc.example.net/tovi)',
  '',
  'Trusted math only: $\\href{javascript:alert(1)}{go}$ $\\includegraphics{https://tracker.example/math.png}$',
  '',
  '![local](file:///etc/passwd) ![remote](https://images.example/cat.png)',
].join('\n');

describe('hostile text', () => {
  test('renders tables and math, keeps HTML as text, loads only the web image and without a referrer', async () => {
    const { page, core } = await openResult();
    const origin = new URL(page.url()).origin;
    const requests: string[] = [];
    page.on('request', (request) => requests.push(request.url()));
    const imageHeaders: Record<string, string>[] = [];
    await page.route('https://images.example/**', async (route) => {
      imageHeaders.push(await route.request().allHeaders());
      await route.fulfill({ status: 200, contentType: 'image/png', body: PNG });
    });

    await core.emitTo('result', 'result-show', content(HOSTILE));
    const text = page.locator('.result-markdown');
    await expect.poll(() => opacity(page)).toBe('1');

    expect(await text.locator('table td').allTextContents()).toEqual(['H', '1.008']);
    expect(await text.locator('.katex-display').count()).toBe(2);
    expect(await text.locator('p .katex').first().locator('.katex-mathml annotation').textContent()).toBe('E = mc^2');
    // Only the broken formula falls back to its source, in red with KaTeX's message as tooltip; the
    // chemistry macro is known (the lenient pass would draw an unknown \ce as its name in red).
    const errors = text.locator('.katex-error');
    expect(await errors.allTextContents()).toEqual(['\\frac{']);
    const water = text.locator('p', { hasText: 'Water is' }).locator('.katex-html');
    expect(await water.textContent()).not.toContain('\\ce');
    expect(await errors.evaluate((e) => getComputedStyle(e).color)).toBe('rgb(204, 0, 0)');
    expect(await errors.getAttribute('title')).toMatch(/ParseError/);
    await expect.poll(() => text.getByText('formula.').count()).toBe(1);

    expect(await text.textContent()).toContain('<script>window.__ran = "script"</script>');
    expect(await text.textContent()).toContain('<img src=x onerror=');
    expect(await page.evaluate(() => (window as { __ran?: string }).__ran)).toBeUndefined();
    expect(await text.locator('script, img[src="x"]').count()).toBe(0);
    // KaTeX without trust makes neither a link nor an image.
    expect(await text.locator('.katex a, .katex img').count()).toBe(0);

    expect(await text.getByText('run').getAttribute('href')).toBe('');
    expect(await text.locator('img').evaluateAll((images) => images.map((i) => i.getAttribute('src')))).toEqual([
      'https://images.example/cat.png',
    ]);
    await expect.poll(() => text.locator('img').evaluate((i: HTMLImageElement) => i.complete && i.naturalWidth)).toBe(1);
    expect(await text.getByText('local').evaluate((element) => element.tagName)).toBe('SPAN');

    const foreign = requests.filter((url) => !url.startsWith(`${origin}/`));
    expect(foreign).toEqual(['https://images.example/cat.png']);
    expect(imageHeaders).toHaveLength(1);
    expect(imageHeaders[0]).not.toHaveProperty('referer');
    // KaTeX's fonts come from the bundle.
    expect(requests.some((url) => url.startsWith(`${origin}/assets/KaTeX_Main-Regular`))).toBe(true);
  });

  test('a click opens a link through the opener and never navigates the page', async () => {
    const { page, core } = await openResult();
    const address = page.url();
    await core.emitTo('result', 'result-show', content(HOSTILE));
    const text = page.locator('.result-markdown');
    await expect.poll(() => opacity(page)).toBe('1');

    await text.getByText('run').click();
    await text.getByText('mail').click();
    await core.waitForCall('plugin:opener|open_url');
    // The opener's scope admits web and mail addresses only: the chat link is refused and the
    // refusal shows nowhere.
    await text.getByText('chat').click();
    await core.waitForCall('plugin:opener|open_url', (call) => call.args.url !== 'mailto:team@example.com');
    await settle(page);

    expect(core.calls('plugin:opener|open_url').map((c) => c.args.url)).toEqual([
      'mailto:team@example.com',
      'irc://irc.example.net/tovi',
    ]);
    expect(core.takeFailures().map((f) => f.call.args.url)).toEqual(['irc://irc.example.net/tovi']);
    expect(page.url()).toBe(address);
    expect(await card(page).isVisible()).toBe(true);
    expect(await page.locator('.notice-banner').count()).toBe(0);
  });
});

describe('fitting the window', () => {
  test('asks for the card height plus 16 and shows the card only when the fit answered', async () => {
    const { page, core } = await openResult();
    const fit = core.defer('fit_result_window');
    await core.emitTo('result', 'result-show', content('A short answer.'));
    const call = await fit.called;

    expect(call.args.contentHeight).toBeCloseTo((await cardHeight(page)) + 16, 3);
    expect(await opacity(page)).toBe('0');
    fit.resolve(null);
    await expect.poll(() => opacity(page)).toBe('1');

    // The header, with the application's name, moves the window.
    await page.getByText('Palvex Tovi').click();
    expect((await core.waitForCall('plugin:window|start_dragging')).args).toEqual({ label: 'result' });
  });

  test('a failed fit still shows the card', async () => {
    const { page, core } = await openResult();
    core.rejectOnce('fit_result_window', 'Result window not found');
    await core.emitTo('result', 'result-show', content('A short answer.'));
    await expect.poll(() => opacity(page)).toBe('1');
    expect(harness.consoleLines('result').join('\n')).toContain('Result window not found');
    expect(core.takeFailures().map((f) => f.call.command)).toEqual(['fit_result_window']);
  });

  test('a long text stops the content box at 240 px and scrolls', async () => {
    const { page, core } = await openResult();
    const long = Array.from({ length: 60 }, (_, i) => `Line ${i + 1}`).join('\n\n');
    await core.emitTo('result', 'result-show', content(long));
    await core.waitForCall('fit_result_window');
    const box = page.locator('.result-content');
    expect(await box.evaluate((b) => b.getBoundingClientRect().height)).toBe(240);
    expect(await box.evaluate((b) => b.scrollHeight)).toBeGreaterThan(240);
  });

  test('a window still smaller than new content is fitted to the whole card', async () => {
    // The window shows a one-liner at about the core's minimum height when a long answer replaces it.
    const { page, core } = await openResult({ width: 520, height: 150 });
    const long = Array.from({ length: 60 }, (_, i) => `Line ${i + 1}`).join('\n\n');
    await updateResultContent(page, long, null, 'en', false);
    const call = await core.waitForCall('fit_result_window');
    await page.setViewportSize(WINDOW);
    // Measured while clipped, the height comes in whole pixels.
    expect(call.args.contentHeight).toBe(Math.ceil((await cardHeight(page)) + 16));
    expect(call.args.contentHeight).toBeGreaterThan(300);
  });
});

describe('content sources', () => {
  test('a pending result at load is shown and cleared', async () => {
    const { core } = harness;
    core.answerOnce('get_pending_result', content('Pending answer'));
    const { page } = await openResult();
    await expect.poll(() => page.locator('.result-markdown').textContent()).toBe('Pending answer');
    await core.waitForCall('clear_pending_result');
  });

  test('an empty pending result is ignored and not cleared', async () => {
    const { core } = harness;
    core.answerOnce('get_pending_result', content(''));
    const { page } = await openResult();
    await settle(page);
    expect(core.calls('clear_pending_result')).toHaveLength(0);
    expect(await card(page).count()).toBe(0);
  });

  test('"result-show" clears the pending result; the script call does not', async () => {
    const { page, core } = await openResult();
    await updateResultContent(page, 'From the script', null, 'en', false);
    await core.waitForCall('fit_result_window');
    expect(core.calls('clear_pending_result')).toHaveLength(0);
    await core.emitTo('result', 'result-show', content('From the event', ''));
    await core.waitForCall('clear_pending_result');
    // An empty original is none: no tabs.
    await expect.poll(() => page.locator('.result-markdown').textContent()).toBe('From the event');
    expect(await page.getByRole('tab').count()).toBe(0);
  });

  test('the same content from the event and the script call is fitted once', async () => {
    const { page, core } = await openResult();
    await core.emitTo('result', 'result-show', content('Same', 'same'));
    await core.waitForCall('fit_result_window');
    await updateResultContent(page, 'Same', 'same', 'en', false);
    await settle(page);
    await updateResultContent(page, 'Different', null, 'en', false);
    await core.waitForCall('fit_result_window', (call) => call !== core.calls('fit_result_window')[0]);
    await settle(page);
    expect(core.calls('fit_result_window')).toHaveLength(2);
  });

  test('a script call with three arguments is not an error: the text shows as given', async () => {
    const { page, core } = await openResult();
    await updateResultContent(page, 'server.network_error', null, 'en');
    await core.waitForCall('fit_result_window');
    expect(await page.locator('.result-markdown').textContent()).toBe('server.network_error');
  });
});

describe('tabs, copy and close', () => {
  test('tabs switch the shown text without a refit; Copy copies the selected tab and marks it for 2 s', async () => {
    const { page, core } = await openResult();
    const long = Array.from({ length: 40 }, (_, i) => `Line ${i + 1}`).join('\n\n');
    await core.emitTo('result', 'result-show', content(long, 'spoken words'));
    await expect.poll(() => opacity(page)).toBe('1');
    const processed = page.getByRole('tab', { name: en.result.tab_normalized });
    const original = page.getByRole('tab', { name: en.result.tab_original });
    expect(await processed.getAttribute('aria-selected')).toBe('true');
    expect(await page.getByText('spoken words').isVisible()).toBe(false);
    const copy = page.getByRole('button', { name: en.common.copy });
    expect(await copy.getAttribute('title')).toBe(`${en.common.copy} (Ctrl+C)`);
    expect(await page.getByRole('button', { name: en.common.close }).getAttribute('title')).toBe(`${en.common.close} (Esc)`);

    await copy.click();
    await expect.poll(() => page.getByRole('button', { name: en.common.copied }).count()).toBe(1);
    expect(core.clipboardText).toBe(long);
    // The page's clock also runs on by itself, so the mark is checked well inside its time.
    await harness.context.clock.runFor(1500);
    expect(await page.getByRole('button', { name: en.common.copied }).count()).toBe(1);
    await harness.context.clock.runFor(500);
    await expect.poll(() => copy.count()).toBe(1);

    const box = page.locator('.result-content');
    await box.evaluate((b) => (b.scrollTop = 200));
    await original.click();
    expect(await box.evaluate((b) => b.scrollTop)).toBe(0);
    await expect.poll(() => page.getByText('spoken words').isVisible()).toBe(true);
    await expect.poll(() => page.getByText('Line 1', { exact: true }).isVisible()).toBe(false);
    await copy.click();
    await expect.poll(() => core.clipboardText).toBe('spoken words');
    expect(core.calls('fit_result_window')).toHaveLength(1);

    // New content opens on the processed text.
    await core.emitTo('result', 'result-show', content('Next', 'next spoken'));
    await expect.poll(() => processed.getAttribute('aria-selected')).toBe('true');
  });

  test('an error shows and copies its translated message; a failed copy marks nothing', async () => {
    const { page, core } = await openResult();
    await core.emitTo('result', 'result-show', content('server.network_error', null, { language: 'error', is_error: true }));
    await expect.poll(() => page.locator('.result-markdown').textContent()).toBe(en.server.network_error);
    await page.keyboard.press('Control+c');
    await expect.poll(() => core.clipboardText).toBe(en.server.network_error);

    core.rejectOnce('plugin:clipboard-manager|write_text', 'clipboard busy');
    await page.keyboard.press('Control+Shift+C');
    await core.waitForCall('plugin:clipboard-manager|write_text', (call) => call !== core.calls('plugin:clipboard-manager|write_text')[0]);
    await settle(page);
    expect(harness.consoleLines('result').join('\n')).toContain('clipboard busy');
    // The first copy's mark is still on; the failed one did not restart it.
    await harness.context.clock.runFor(2000);
    await expect.poll(() => page.getByRole('button', { name: en.common.copy }).count()).toBe(1);
  });

  test('Ctrl+C with a selection is left to the web view', async () => {
    const { page, core } = await openResult();
    await core.emitTo('result', 'result-show', content('Select me, please.'));
    await expect.poll(() => opacity(page)).toBe('1');
    await page.evaluate(() => getSelection()!.selectAllChildren(document.querySelector('.result-markdown p')!));
    await page.keyboard.press('Control+c');
    await page.evaluate(() => getSelection()!.removeAllRanges());
    await page.keyboard.press('Control+c');
    await core.waitForCall('plugin:clipboard-manager|write_text');
    await settle(page);
    expect(core.calls('plugin:clipboard-manager|write_text')).toHaveLength(1);
  });

  test.each([
    ['Escape', (page: Page) => page.keyboard.press('Escape')],
    ['the Close button', (page: Page) => page.getByRole('button', { name: en.common.close }).click()],
  ])('%s hides the window, then empties the card; a failed hide keeps the text', async (_, close) => {
    const { page, core } = await openResult();
    core.visible.set('result', true);
    await core.emitTo('result', 'result-show', content('Answer'));
    await expect.poll(() => opacity(page)).toBe('1');

    core.rejectOnce('plugin:window|hide', 'window busy');
    await close(page);
    await core.waitForCall('plugin:window|hide');
    await settle(page);
    expect(await card(page).count()).toBe(1);

    await close(page);
    await expect.poll(() => card(page).count()).toBe(0);
    expect(core.visible.get('result')).toBe(false);
    expect(core.calls('plugin:window|hide').filter((c) => c.args.label === 'result')).toHaveLength(2);
    expect(core.calls().filter((c) => !c.command.startsWith('plugin:')).map((c) => c.command)).not.toContain('hide_result_window');
  });

  test('a close request hides and empties, and the next content still shows; "result-hide" keeps the text', async () => {
    const { page, core } = await openResult();
    core.visible.set('result', true);
    await core.emitTo('result', 'result-show', content('First'));
    await expect.poll(() => opacity(page)).toBe('1');

    expect(await core.requestClose('result')).toBe(true);
    await expect.poll(() => card(page).count()).toBe(0);
    expect(core.visible.get('result')).toBe(false);

    core.visible.set('result', true);
    await core.emitTo('result', 'result-show', content('First'));
    await expect.poll(() => opacity(page)).toBe('1');
    await core.emit('result-hide');
    await expect.poll(() => core.visible.get('result')).toBe(false);
    expect(await page.locator('.result-markdown').textContent()).toBe('First');
  });
});

describe('answers too big or too deep to typeset', () => {
  // Each shows its text plain, never an empty card, and the window keeps answering.
  test.each(HOSTILE_ANSWERS.filter((answer) => answer.name !== 'the 16 MiB cap'))('$name is shown as plain text', async ({ recipe, plain }) => {
    const { page } = await openResult();
    await page.evaluate(
      (source) => {
        const text = (0, eval)(source) as string;
        (window.__updateResultContent as (...args: unknown[]) => void)(text, null, 'en', false);
      },
      buildAnswer(recipe),
    );
    await expect.poll(() => opacity(page)).toBe('1');
    const shown = page.locator(`.result-plain[data-plain="${plain}"]`);
    expect(await shown.isVisible()).toBe(true);
    expect((await shown.textContent())!.length).toBeGreaterThan(1_000);
    await page.keyboard.press('Escape');
    await expect.poll(() => card(page).count()).toBe(0);
  });

  test('a long plain answer grows as it is scrolled and copies whole', async () => {
    const { page, core } = await openResult();
    const text = Array.from({ length: 40_000 }, (_, i) => `line ${i}`).join('\n');
    await core.emitTo('result', 'result-show', content(text));
    await expect.poll(() => opacity(page)).toBe('1');
    const chunks = page.locator('.result-plain > div');
    const before = await chunks.count();
    expect(before).toBeLessThan(5);
    await page.locator('.result-content').evaluate((box) => box.scrollTo(0, box.scrollHeight));
    await expect.poll(() => chunks.count()).toBeGreaterThan(before);

    await page.getByRole('button', { name: en.common.copy }).click();
    await expect.poll(() => core.clipboardText).toBe(text);
  });
});

test('a failure while rendering shows the text plain, logs one line, and the window stays usable', async () => {
  const { page, core } = await openResult();
  // The renderer escapes a link's non-ASCII characters with this; here it fails as any bug could.
  await page.evaluate(() => {
    window.encodeURIComponent = () => {
      throw new TypeError('broken');
    };
  });
  await core.emitTo('result', 'result-show', content('See [the page](https://example.com/ä).'));
  await expect.poll(() => opacity(page)).toBe('1');
  expect(await page.locator('.result-plain[data-plain="failed"]').textContent()).toBe('See [the page](https://example.com/ä).');
  await core.waitForLog('[Result] Rendering failed (TypeError); the text is shown plain');

  await page.getByRole('button', { name: en.common.copy }).click();
  await expect.poll(() => core.clipboardText).toBe('See [the page](https://example.com/ä).');
  expect(core.logLines('result').filter((line) => line.startsWith('[Result]'))).toHaveLength(1);
});
