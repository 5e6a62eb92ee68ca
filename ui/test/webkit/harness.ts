// Page tests in the program's own engine: the built bundle in WebKitGTK's MiniBrowser under the
// WebDriver, the fake core behind every page's bridge, and keys pressed as X11 events (XTest), so a
// page sees exactly the key events and modifier flags the program's windows get. One browser
// session serves every test of a file; each test loads the window it needs into that one window.
//
// The page reaches the fake core over loopback HTTP on the bundle's own origin: invokes are posted,
// and core events come back through a long poll the injected bridge keeps open.
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { extname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, afterEach, beforeAll, beforeEach, expect } from 'vitest';

import { fakeBridgeScript, FAKE_CORE_BINDING, type FakeInvokeMessage } from '../../src/bridge/fake-bridge';
import { CommandAuthority } from '../authority';
import { contentTypes, DIST_FOLDER, distFile } from '../dist-server';
import { FakeCore, type WindowLabel } from '../fake-core';
import { WINDOW_PATHS } from '../harness';
import { WebDriverSession } from './webdriver';

// Presses keys on the display's keyboard through XTest, one key code per key (built with the native tests).
export const TEST_KEYS = process.env.TOVI_TEST_KEYS ?? fileURLToPath(new URL('../../../build/tests/program/tovi-test-keys', import.meta.url));

export interface OpenOptions {
  path?: string;
  // Local storage items set before the page's own scripts run (values as JSON).
  storage?: Record<string, unknown>;
}

export interface WebKitHarness {
  readonly core: FakeCore;
  readonly session: WebDriverSession;
  // Loads a window's page into the browser window; local storage starts empty each test.
  openWindow(label: WindowLabel, options?: OpenOptions): Promise<void>;
  // Runs a function body in the page.
  run<T>(body: string, ...args: unknown[]): Promise<T>;
  click(selector: string): Promise<void>;
  // Presses ("down") or releases ("up") keys by X keysym name, in order.
  keys(...steps: [action: 'down' | 'up', keysym: string][]): void;
}

// The page-side transport: invokes go out as posts, deliveries come back through a long poll.
// Each page load has its own number: a page still talking after the next test began is not heard.
function transportScript(label: string, load: number): string {
  return `(() => {
  const query = '?label=${label}&load=${load}';
  window[${JSON.stringify(FAKE_CORE_BINDING)}] = (text) =>
    fetch('/__fake-core/invoke' + query, { method: 'POST', body: text }).then((reply) => reply.text());
  const report = (text) => fetch('/__fake-core/page-error' + query, { method: 'POST', body: String(text) });
  window.addEventListener('error', (event) => report(event.message));
  window.addEventListener('unhandledrejection', (event) => report(event.reason));
  (async () => {
    for (;;) {
      const reply = await fetch('/__fake-core/deliveries' + query).catch(() => null);
      if (!reply) return;
      for (const { handler, message } of await reply.json()) window.__tovi_bridge.deliver(handler, message);
    }
  })();
})();`;
}

const body = (request: IncomingMessage) =>
  new Promise<string>((done) => {
    const chunks: Buffer[] = [];
    request.on('data', (chunk: Buffer) => chunks.push(chunk));
    request.on('end', () => done(Buffer.concat(chunks).toString('utf8')));
  });

export function webkitHarness(settingsFile: Record<string, unknown> = {}): WebKitHarness {
  let server: Server;
  let origin = '';
  let session: WebDriverSession;
  let authority: CommandAuthority;
  let core: FakeCore;
  const pageErrors: string[] = [];
  // Core events waiting for the page's next poll, and the poll waiting for them.
  let queued: { handler: number; message: unknown }[] = [];
  let waitingPoll: ServerResponse | null = null;
  let current: { label: WindowLabel; setup: string } = { label: 'main', setup: '' };
  let load = 0;
  // Keys down on the X display: a test that fails midway must not leave them held for the next.
  const held = new Set<string>();
  const sendKey = (action: 'down' | 'up', keysym: string) => {
    execFileSync(TEST_KEYS, [action, keysym], { stdio: 'ignore' });
    if (action === 'down') held.add(keysym);
    else held.delete(keysym);
  };

  const flush = () => {
    if (!waitingPoll || queued.length === 0) return;
    waitingPoll.end(JSON.stringify(queued));
    queued = [];
    waitingPoll = null;
  };

  const index = () => {
    const html = readFileSync(resolve(DIST_FOLDER, 'index.html'), 'utf8');
    load += 1;
    const scripts = `<script>${current.setup}</script><script>${fakeBridgeScript(current.label)}${transportScript(current.label, load)}</script>`;
    // Its own setup runs once: a reload keeps what the page stored.
    current.setup = '';
    return html.replace('<head>', `<head>${scripts}`);
  };

  async function serve(request: IncomingMessage, response: ServerResponse) {
    const url = new URL(request.url ?? '/', origin);
    const gone = () => url.searchParams.get('load') !== String(load);
    const refuse = () => response.end(JSON.stringify({ ok: false, error: 'a page that is gone' }));
    if (url.pathname.startsWith('/__fake-core/') && gone()) return refuse();
    if (url.pathname === '/__fake-core/invoke') {
      const message = JSON.parse(await body(request)) as FakeInvokeMessage;
      // The page may have gone while its call was read.
      if (gone()) return refuse();
      const envelope = await core.handle(url.searchParams.get('label')!, message.cmd, message.args, message.at);
      return response.end(JSON.stringify(envelope));
    }
    if (url.pathname === '/__fake-core/page-error') return response.end(void pageErrors.push(await body(request)));
    if (url.pathname === '/__fake-core/deliveries') {
      waitingPoll?.end('[]');
      waitingPoll = response;
      return flush();
    }
    const file = distFile(request.url);
    if (file) {
      response.writeHead(200, { 'Content-Type': contentTypes[extname(file)] ?? 'application/octet-stream' });
      return response.end(readFileSync(file));
    }
    core.pageLoading(current.label);
    response.writeHead(200, { 'Content-Type': 'text/html' });
    response.end(index());
  }

  beforeAll(async () => {
    if (!existsSync(resolve(DIST_FOLDER, 'index.html'))) throw new Error('ui/dist is missing: build the web UI first');
    authority = CommandAuthority.fromConfig();
    server = createServer((request, response) => void serve(request, response));
    await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
    origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
    session = await WebDriverSession.start();
  }, 60_000);

  afterAll(async () => {
    waitingPoll?.end('[]');
    await session?.close();
    server?.closeAllConnections();
    await new Promise((done) => server?.close(done));
  });

  beforeEach(() => {
    pageErrors.length = 0;
    queued = [];
    core = new FakeCore(authority, async (_window, handler, message) => {
      queued.push({ handler, message });
      flush();
    });
    for (const [key, value] of Object.entries(settingsFile)) core.settingsFile.set(key, value);
  });

  afterEach(async () => {
    for (const keysym of [...held]) sendKey('up', keysym);
    // The page and its timers stop before the next test's core exists.
    await session.navigate('about:blank');
    // A call the page sent before it went may still arrive: it must not reach the next test's core.
    load += 1;
    const failures = core.takeFailures().map(({ call, error }) => `${call.window} called ${call.command}: ${String(error)}`);
    const problems = [...failures, ...pageErrors.map((error) => `page error: ${error}`)];
    if (problems.length) throw new Error(`unexpected in the pages:\n${problems.join('\n')}`);
  });

  return {
    get core() {
      return core;
    },
    get session() {
      return session;
    },
    async openWindow(label, { path = WINDOW_PATHS[label], storage = {} } = {}) {
      const items = Object.entries(storage).map(([key, value]) => `localStorage.setItem(${JSON.stringify(key)}, ${JSON.stringify(JSON.stringify(value))});`);
      current = { label, setup: `localStorage.clear();${items.join('')}` };
      await session.navigate(origin + path);
      await focusBrowserWindow(session);
    },
    run: (script, ...args) => session.execute(script, ...args),
    click: (selector) => session.click(selector),
    keys(...steps) {
      if (!existsSync(TEST_KEYS)) throw new Error(`${TEST_KEYS} is missing: build the target tovi-test-keys (or set TOVI_TEST_KEYS)`);
      for (const [action, keysym] of steps) sendKey(action, keysym);
    },
  };
}

// Keys go to the window with the X input focus; with no window manager nobody gives it one.
async function focusBrowserWindow(session: WebDriverSession): Promise<void> {
  const windows = execFileSync('xdotool', ['search', '--sync', '--onlyvisible', '--class', 'MiniBrowser']).toString().trim().split('\n');
  execFileSync('xdotool', ['windowfocus', windows[windows.length - 1]!]);
  await expect.poll(() => session.execute<boolean>('return document.hasFocus()')).toBe(true);
}
