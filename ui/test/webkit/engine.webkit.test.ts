// The pages in WebKitGTK, the engine of the program's windows: what depends on the engine (key
// events and their modifier flags as X delivers them, long tasks) is tested here as well as in
// Chromium. One MiniBrowser session serves the whole file.
import { describe, expect, test } from 'vitest';

import en from '../../src/i18n/locales/en.json';
import { WINDOW_LABELS } from '../fake-core';
import { buildAnswer, HOSTILE_ANSWERS } from '../hostile-answers';
import { webkitHarness } from './harness';

const SETTINGS_KEY = 'tovi-settings-storage';
// A terminal id already in the file: no usage report writes "settings.json" during a test.
const harness = webkitHarness({ onboarding_completed: true, terminal_id: '5b0f3a4e-8c1d-4e2f-9a6b-7c8d9e0f1a2b' });
const press = (...keysyms: string[]) => harness.keys(...keysyms.map((keysym) => ['down', keysym] as ['down', string]));
const release = (...keysyms: string[]) => harness.keys(...keysyms.map((keysym) => ['up', keysym] as ['up', string]));
const text = (selector: string) => harness.run<string>('return document.querySelector(arguments[0])?.textContent ?? ""', selector);
const count = (selector: string) => harness.run<number>('return document.querySelectorAll(arguments[0]).length', selector);

describe('each window in WebKitGTK', () => {
  test.each(WINDOW_LABELS)('the %s window loads and announces itself to the core', async (label) => {
    await harness.openWindow(label);
    await harness.core.waitForLog(`[Sync] Window init: label=${label}, isMainWindow=${label === 'main'}`);
    await expect.poll(() => harness.run<number>('return document.querySelectorAll("[data-page]").length')).toBe(1);
  });
});

describe('the shortcut recorder with X key events', () => {
  const storedHotkey = () =>
    harness.run<unknown>('return JSON.parse(localStorage.getItem(arguments[0]) || "null")?.state?.hotkey ?? null', SETTINGS_KEY);
  const boxText = () => harness.run<string>('return document.querySelector("[data-shortcut-box]").innerText.trim()');

  async function startListening() {
    await harness.openWindow('main', { path: '/settings' });
    await harness.core.waitForLog('[Sync] Hotkey sync OK');
    await harness.click('[data-shortcut-box]');
    await expect.poll(boxText).toBe(en.settings.hotkey.listening);
    await harness.core.waitForCall('set_hotkey_enabled', (call) => call.args.enabled === false);
    return harness.core.calls('set_hotkey_config').length;
  }

  test.each([
    ['Right Alt alone', ['Alt_R'], { key: 'Right Alt', modifiers: [] }],
    ['Right Ctrl alone', ['Control_R'], { key: 'Right Ctrl', modifiers: [] }],
    ['Left Ctrl and Left Alt', ['Control_L', 'Alt_L'], { key: '', modifiers: ['Left Alt', 'Left Ctrl'] }],
    ['Left Ctrl and Space', ['Control_L', 'space'], { key: 'Space', modifiers: ['Left Ctrl'] }],
  ])('%s is recorded and the core hotkey enabled again', async (_, keysyms, recorded) => {
    const since = await startListening();
    press(...keysyms);
    release(...[...keysyms].reverse());
    await expect.poll(() => harness.core.calls('set_hotkey_config').slice(since).map((call) => call.args)).toEqual([recorded]);
    expect(await storedHotkey()).toEqual(recorded);
    await expect.poll(() => harness.core.calls('set_hotkey_enabled').map((call) => call.args.enabled)).toEqual([false, true]);
  });

  test('Ctrl and V is refused and nothing is stored', async () => {
    const since = await startListening();
    press('Control_L', 'v');
    release('v', 'Control_L');
    await expect.poll(() => text('.shortcut-error-text')).toBe(
      en.settings.hotkey.error_system_conflict,
    );
    expect(harness.core.calls('set_hotkey_config').slice(since)).toEqual([]);
    await expect.poll(() => harness.core.calls('set_hotkey_enabled').map((call) => call.args.enabled)).toEqual([false, true]);
  });
});

describe('the onboarding shortcut step with X key events', () => {
  const SESSION = { apiKey: 'sid-steps', sid: 'sid-steps', uid: 'uid-steps' };
  const step = () => harness.run<string>('return document.querySelector("[data-page=onboarding]")?.getAttribute("data-step")');
  const drawnAlt = () => harness.run<string | null>('return [...document.querySelectorAll("[data-lit]")].find((key) => key.textContent === "Alt")?.getAttribute("data-lit") ?? null');
  const captured = () => text('.shortcut-capture-caps');

  test('Right Alt lights the drawn key, and the change dialog captures Right Alt, then Left Ctrl + D', async () => {
    await harness.openWindow('onboarding', { storage: { [SETTINGS_KEY]: { state: { server: SESSION }, version: 2 } } });
    for (const at of ['2', '3']) {
      await expect.poll(step).toBe(at);
      await harness.click('.onboarding-screen .onboarding-button-primary');
    }
    await expect.poll(step).toBe('4');
    await expect.poll(drawnAlt).toBe('false');
    press('Alt_R');
    await expect.poll(drawnAlt).toBe('true');
    release('Alt_R');
    await expect.poll(drawnAlt).toBe('false');

    await harness.click('.shortcut-change');
    await expect.poll(() => harness.run('return document.querySelector("[data-testid=shortcut-capture]").dataset.listening')).toBe('true');
    press('Alt_R');
    release('Alt_R');
    await expect.poll(captured).toBe('Right Alt');
    press('Control_L', 'd');
    release('d', 'Control_L');
    await expect.poll(captured).toBe('Left CtrlD');
    await harness.click('.shortcut-dialog-buttons .onboarding-button-primary');
    await expect.poll(() => harness.core.calls('set_hotkey_config').map((call) => call.args)).toEqual([{ key: 'D', modifiers: ['Left Ctrl'] }]);
  });
});

describe('the frontend hotkey listener with X key events', () => {
  const sessionCalls = () => harness.core.calls().filter((call) => call.command.startsWith('frontend_')).map((call) => call.command);

  async function openHome() {
    await harness.openWindow('main');
    await harness.core.waitForLog('[Sync] Hotkey sync OK');
    await expect.poll(() => harness.core.listenerCount('hotkey-config-changed', 'main')).toBe(1);
  }

  test('Right Alt held starts a dictation and its release ends it', async () => {
    await openHome();
    press('Alt_R');
    await harness.core.waitForCall('frontend_hotkey_pressed_with_selection');
    // Held past the short-tap limit: the gesture itself, not a wait for the page.
    await new Promise((done) => setTimeout(done, 600));
    release('Alt_R');
    await expect.poll(sessionCalls).toEqual(['frontend_hotkey_pressed_with_selection', 'frontend_hotkey_released']);
  });

  test('another key during a held Right Alt cancels the dictation', async () => {
    await openHome();
    press('Alt_R');
    await harness.core.waitForCall('frontend_hotkey_pressed_with_selection');
    // One more round trip through the bridge: the start's answer, sent before it, is back in the
    // page, so the press is tracked and the page's to cancel.
    await harness.run('return window.__tovi_bridge.invoke("is_recording")');
    press('a');
    release('a', 'Alt_R');
    await expect.poll(sessionCalls).toEqual(['frontend_hotkey_pressed_with_selection', 'frontend_hotkey_cancelled']);
  });
});

describe('developer mode with X key events', () => {
  test('the unlock sequence on the keypad and the main rows turns it on; Escape turns it off', async () => {
    await harness.openWindow('main');
    await harness.core.waitForLog('[Sync] Hotkey sync OK');
    for (const keysym of ['KP_7', 'KP_3', 'period', 'equal', 'KP_1', '9', '2', 'KP_5', '0', '4']) {
      press(keysym);
      release(keysym);
    }
    await expect.poll(() => count('.dev-notice-activated')).toBe(1);
    press('Escape');
    release('Escape');
    await expect.poll(() => count('.dev-notice-deactivated')).toBe(1);
  });
});

describe('a long plain answer in WebKitGTK', () => {
  test('grows chunk by chunk as its box is scrolled', async () => {
    await harness.openWindow('result');
    await harness.core.waitForCall('get_pending_result');
    await harness.run('window.__updateResultContent(Array.from({ length: 40000 }, (_, i) => "line " + i).join("\\n"), null, "en", false)');
    await expect.poll(() => count('.result-card[data-ready=true] .result-plain > div')).toBeGreaterThan(0);
    const before = await count('.result-plain > div');
    await harness.run('const box = document.querySelector(".result-content"); box.scrollTo(0, box.scrollHeight)');
    await expect.poll(() => count('.result-plain > div')).toBeGreaterThan(before);
  });
});

// Answers at the typesetting limits: the most work a typeset answer can ask of the page.
const AT_THE_LIMITS = [
  // The reference: what the machine takes for the least an answer can ask.
  { name: 'a one-line answer', recipe: "'Hello world.'" },
  { name: '10 kB of Markdown', recipe: "repeat('Some **bold**, `code` and a [link](https://example.com).\\n\\n', 165)" },
  { name: '1,000 emphasis marks in a run', recipe: "repeat('*', 500) + 'a' + repeat('*', 500)" },
  { name: '500 emphasised words', recipe: "repeat('*a* ', 500)" },
  { name: 'a list 20 levels deep', recipe: "Array.from({ length: 20 }, (_, i) => ' '.repeat(2 * i) + '- item').join('\\n')" },
  { name: '20 formulas of 400 characters', recipe: "repeat('$\\\\frac{a}{b}+\\\\sqrt{x}$ ', 20)" },
  { name: 'a formula of 300 characters', recipe: "'$' + repeat('x^2+', 75) + '$'" },
];

// Printed, not asserted: how long each answer takes to be on screen in the result window, and the
// longest the page's script thread was blocked meanwhile (a 16 ms heartbeat's longest gap; WebKit
// has no long-task observer). All pages of the program share one web process, so a block here is a
// block in every window. Each answer must show as text, and the window must answer afterwards.
describe('benchmark: answers in the result window', () => {
  const measure = `
    const text = (0, eval)(arguments[0]);
    let longest = 0;
    let last = performance.now();
    const heartbeat = setInterval(() => {
      const now = performance.now();
      longest = Math.max(longest, now - last);
      last = now;
    }, 16);
    const shown = () => document.querySelector('.result-card[data-ready=true] :is(.result-plain, .result-markdown)')?.textContent;
    const start = performance.now();
    window.__updateResultContent(text, null, 'en', false);
    return new Promise((done) => {
      const look = () => {
        if (!shown()) return requestAnimationFrame(look);
        const shownMs = performance.now() - start;
        // Blocks just after the first paint count too (the next chunk of a long text).
        setTimeout(() => {
          clearInterval(heartbeat);
          done({ shownMs, longestMs: longest, plain: document.querySelector('.result-plain')?.dataset.plain ?? null });
        }, 500);
      };
      requestAnimationFrame(look);
    });`;

  test.each([...HOSTILE_ANSWERS, ...AT_THE_LIMITS.map((answer) => ({ ...answer, plain: null }))])(
    '$name',
    async ({ name, recipe, plain }) => {
      await harness.openWindow('result');
      await harness.session.setWindowSize(520, 420);
      await harness.core.waitForCall('get_pending_result');
      const figures = await harness.run<{ shownMs: number; longestMs: number; plain: string | null }>(measure, buildAnswer(recipe));
      console.log(`[bench] ${name}: on screen in ${figures.shownMs.toFixed(0)} ms, longest heartbeat gap ${figures.longestMs.toFixed(0)} ms`);
      expect(figures.plain).toBe(plain);
      expect(await harness.run<number>('return 1 + 1')).toBe(2);
    },
  );
});
