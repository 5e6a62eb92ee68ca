// Page tests: the built bundle in headless Chromium, each window a page of one browser context (so
// they share local storage and its change events), the fake core behind every page's bridge.
//
//   const { openWindow } = pageHarness();
//   test('...', async () => {
//     const { page, core } = await openWindow('toast');
//     await core.emit('toast-status', 'recording');
//   });
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, beforeEach } from 'vitest';

import { FAKE_CORE_BINDING, fakeBridgeScript, type FakeInvokeMessage } from '../src/bridge/fake-bridge';
import { CommandAuthority } from './authority';
import { serveDist, type DistServer } from './dist-server';
import { FakeCore, type WindowLabel } from './fake-core';

export const CHROMIUM = '/usr/bin/chromium';
const CHROMIUM_FLAGS = [
  '--disable-gpu',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// Where each window's page starts, as the program configures it.
export const WINDOW_PATHS: Record<WindowLabel, string> = {
  main: '/',
  toast: '/toast',
  result: '/result',
  'login-prompt': '/login-prompt',
  'feature-tip': '/feature-tip',
  onboarding: '/onboarding-v2',
};

export interface HarnessOptions {
  // The pages' clock at the start of each test; it runs on from there.
  now?: Date;
  locale?: string;
  // Not UTC, so day arithmetic that forgets the time zone shows.
  timezoneId?: string;
  // settings.json as the test starts.
  settingsFile?: Record<string, unknown>;
}

export interface OpenWindow {
  page: Page;
  core: FakeCore;
}

export interface PageHarness {
  openWindow(label: WindowLabel, path?: string): Promise<OpenWindow>;
  readonly core: FakeCore;
  readonly context: BrowserContext;
  // What a window's page wrote to its console, as "<type>: <text>".
  consoleLines(label: WindowLabel): string[];
}

export function pageHarness(options: HarnessOptions = {}): PageHarness {
  let server: DistServer;
  let browser: Browser;
  let authority: CommandAuthority;
  let context: BrowserContext;
  let core: FakeCore;
  let pages: Map<string, Page>;
  let consoles: Map<string, string[]>;
  let pageErrors: string[];

  beforeAll(async () => {
    authority = CommandAuthority.fromConfig();
    server = await serveDist();
    browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, chromiumSandbox: false, args: CHROMIUM_FLAGS });
  });

  afterAll(async () => {
    await browser?.close();
    await server?.close();
  });

  beforeEach(async () => {
    pages = new Map();
    consoles = new Map();
    pageErrors = [];
    core = new FakeCore(authority, async (label, handler, message) => {
      const page = pages.get(label);
      if (!page || page.isClosed()) return;
      await page
        .evaluate(([id, m]) => window.__tovi_bridge?.deliver(id as number, m), [handler, message] as const)
        .catch(() => {}); // the page is navigating or closing
    });
    for (const [key, value] of Object.entries(options.settingsFile ?? {})) core.settingsFile.set(key, value);
    context = await browser.newContext({
      baseURL: server.origin,
      locale: options.locale ?? 'en-US',
      timezoneId: options.timezoneId ?? 'Asia/Shanghai',
    });
    await context.clock.install({ time: options.now ?? new Date('2026-03-14T09:30:00+08:00') });
    await context.exposeBinding(FAKE_CORE_BINDING, async ({ page }, text: string) => {
      const label = [...pages].find(([, p]) => p === page)?.[0];
      if (!label) return JSON.stringify({ ok: false, error: 'a page the harness did not open' });
      const message = JSON.parse(text) as FakeInvokeMessage;
      return JSON.stringify(await core.handle(label, message.cmd, message.args, message.at));
    });
  });

  afterEach(async () => {
    await context?.close();
    const failures = core.takeFailures();
    const problems = [
      ...failures.map(({ call, error }) => `${call.window} called ${call.command}: ${String(error)}`),
      ...pageErrors.map((error) => `page error: ${error}`),
    ];
    if (problems.length) throw new Error(`unexpected in the pages:\n${problems.join('\n')}`);
  });

  return {
    async openWindow(label, path = WINDOW_PATHS[label]) {
      if (pages.has(label)) throw new Error(`window ${label} is already open`);
      const page = await context.newPage();
      pages.set(label, page);
      consoles.set(label, []);
      page.on('console', (message) => consoles.get(label)!.push(`${message.type()}: ${message.text()}`));
      page.on('pageerror', (error) => pageErrors.push(`${label}: ${error.message}`));
      // A new document, not a history navigation inside the page (those keep the listeners).
      page.on('request', (request) => {
        if (request.isNavigationRequest() && request.frame() === page.mainFrame()) core.pageLoading(label);
      });
      await page.addInitScript(fakeBridgeScript(label));
      await page.goto(path);
      return { page, core };
    },
    get core() {
      return core;
    },
    get context() {
      return context;
    },
    consoleLines: (label) => consoles.get(label) ?? [],
  };
}
