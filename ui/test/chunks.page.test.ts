// What each window's page loads from the bundle: its own page's code, the shared shell, and the
// translation tables of the language in use and the fallback; Markdown and KaTeX only once the
// result window shows an answer; the router, the animation library and the sign-in cipher only in
// the windows that use them.
import type { Page, Request } from 'playwright-core';
import { describe, expect, test } from 'vitest';

import type { WindowLabel } from './fake-core';
import { pageHarness } from './harness';

// The pages start in the browser's English; the region's fallback is Simplified Chinese.
const harness = pageHarness({ settingsFile: { onboarding_completed: true } });

const MARKDOWN = /markdown-view|katex/i;
const PAGE_CHUNKS = /\/assets\/(home|settings|dictionary|tutorial|toast|result|login-prompt|feature-tip|onboarding)-page-[\w-]{8}\.js$/;
const TABLES = /\/assets\/(en|zh-CN|es|hi|ar|pt|ru|ja|de|fr|ko)-[\w-]{8}\.js$/;

// The window opened with every request its page made, until the page has gone quiet.
async function openLoaded(
  label: WindowLabel,
): Promise<{ page: Page; loaded: () => string[]; scripts: () => Promise<string[]> }> {
  const requests: Request[] = [];
  const record = (request: Request) => requests.push(request);
  harness.context.on('request', record);
  const { page } = await harness.openWindow(label);
  await harness.core.waitForLog(`[Sync] Window init: label=${label}, isMainWindow=${label === 'main'}`);
  await page.waitForLoadState('networkidle');
  const own = () => requests.filter((r) => r.frame().page() === page);
  const loaded = () => own().map((r) => new URL(r.url()).pathname);
  const scripts = () =>
    Promise.all(own().filter((r) => r.url().endsWith('.js')).map(async (r) => (await (await r.response())?.text()) ?? ''));
  return { page, loaded, scripts };
}

// Names each library's minified code keeps, whichever chunk the bundler puts it in.
const LIBRARIES: [string, string][] = [
  ['router', '__reactRouterVersion'],
  ['animation library', 'framerAppearId'],
  ['sign-in cipher', 'Malformed UTF-8 data'],
];

// The names the pattern's group picks out of the paths.
const named = (paths: string[], pattern: RegExp) => paths.flatMap((path) => path.match(pattern)?.[1] ?? []);

describe('each window loads what it shows', () => {
  test.each<[WindowLabel, string]>([
    ['toast', 'toast'],
    ['login-prompt', 'login-prompt'],
    ['feature-tip', 'feature-tip'],
    ['main', 'home'],
    ['onboarding', 'onboarding'],
  ])('%s: its own page, two translation tables, no Markdown or KaTeX', async (label, ownPage) => {
    const { loaded } = await openLoaded(label);
    const paths = loaded();
    expect(named(paths, PAGE_CHUNKS)).toEqual([ownPage]);
    expect(named(paths, TABLES).sort()).toEqual(['en', 'zh-CN']);
    expect(paths.filter((path) => MARKDOWN.test(path))).toEqual([]);
  });

  test.each<WindowLabel>(['toast', 'result', 'login-prompt', 'feature-tip'])(
    '%s: no router, animation library or sign-in cipher',
    async (label) => {
      const { scripts } = await openLoaded(label);
      const code = (await scripts()).join('\n');
      expect(LIBRARIES.filter(([, mark]) => code.includes(mark)).map(([name]) => name)).toEqual([]);
    },
  );

  test('the main window loads the router', async () => {
    const { scripts } = await openLoaded('main');
    expect((await scripts()).some((code) => code.includes('__reactRouterVersion'))).toBe(true);
  });

  test('the result window loads Markdown and KaTeX with its first answer', async () => {
    const { page, loaded } = await openLoaded('result');
    await harness.core.waitForCall('get_pending_result');
    expect(loaded().filter((path) => MARKDOWN.test(path))).toEqual([]);
    await harness.core.emitTo('result', 'result-show', {
      text: 'Energy $E = mc^2$',
      original_text: null,
      language: 'en',
      is_search: false,
      is_error: false,
    });
    await expect.poll(() => page.locator('.result-card .katex').count()).toBeGreaterThan(0);
    expect(loaded().some((path) => /markdown-view/.test(path))).toBe(true);
    expect(loaded().some((path) => /katex.*\.css$/.test(path))).toBe(true);
  });
});
