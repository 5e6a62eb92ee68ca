// Dictation from the program's own windows: real key events in Chromium reach the hotkey listener,
// which drives the fake core's session commands.
import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';

import type { WindowLabel } from './fake-core';
import { pageHarness } from './harness';

const START = 'frontend_hotkey_pressed_with_selection';
const RELEASE = 'frontend_hotkey_released';
const SESSION_COMMANDS = /^frontend_/;

const harness = pageHarness({ settingsFile: { onboarding_completed: true } });

async function openListening(label: WindowLabel = 'main') {
  const opened = await harness.openWindow(label);
  await expect.poll(() => opened.core.listenerCount('hotkey-config-changed', label)).toBe(1);
  return opened;
}

// A text area holding "hello world" with "world" selected, focused.
async function textAreaWithSelection(page: Page) {
  await page.evaluate(() => {
    const area = document.createElement('textarea');
    area.id = 'notes';
    area.value = 'hello world';
    document.body.append(area);
    area.focus();
    area.setSelectionRange(6, 11);
  });
  return page.locator('#notes');
}

const sessionCalls = (core: Awaited<ReturnType<typeof openListening>>['core']) =>
  core.calls().filter((call) => SESSION_COMMANDS.test(call.command)).map((call) => call.command);

describe('hotkey listener in a page', () => {
  test('a hold in a text area sends its selection as editable, then the release', async () => {
    const { page, core } = await openListening();
    await textAreaWithSelection(page);
    await page.keyboard.down('AltRight');
    const start = await core.waitForCall(START);
    expect(start.args).toEqual({ selectedText: 'world', isEditable: true });
    await core.emit('hotkey-state', 'pressed');
    await page.clock.runFor(1000);
    await page.keyboard.up('AltRight');
    await core.waitForCall(RELEASE);
    expect(sessionCalls(core)).toEqual([START, RELEASE]);
    expect(core.logLines('main')).toContain('[HotkeyListener] startRecording seq=1, isEditable=true, selLen=5');
  });

  // Right Alt alone keeps Chromium from typing; with Shift held the letter would be typed.
  test.each([
    ['Right Alt', null],
    ['Right Shift (a combination of one modifier)', { key: '', modifiers: ['Right Shift'] }],
  ] as const)('a letter pressed during a hold of %s cancels it and leaves the text area unchanged', async (_name, config) => {
    const { page, core } = await openListening();
    const trigger = config ? 'ShiftRight' : 'AltRight';
    if (config) {
      await core.emit('hotkey-config-changed', config);
      await core.waitForCall('log_from_frontend', (call) => String(call.args.message).startsWith('[HotkeyListener] Config changed'));
    }
    const area = await textAreaWithSelection(page);
    await page.keyboard.down(trigger);
    await core.waitForCall(START);
    await core.emit('hotkey-state', 'pressed');
    await page.keyboard.press('KeyA');
    await core.waitForCall('frontend_hotkey_cancelled');
    await page.clock.runFor(1000);
    await page.keyboard.up(trigger);
    expect(await area.inputValue()).toBe('hello world');
    expect(sessionCalls(core)).toEqual([START, 'frontend_hotkey_cancelled']);
  });

  test('a release while the start is unanswered is sent when it answers', async () => {
    const { page, core } = await openListening();
    const start = core.defer(START);
    await page.keyboard.down('AltRight');
    await start.called;
    await page.keyboard.up('AltRight');
    expect(core.calls(RELEASE)).toEqual([]);
    start.resolve(null);
    await core.waitForCall(RELEASE);
    expect(sessionCalls(core)).toEqual([START, RELEASE]);
  });

  test('a second press while the first start is unanswered starts again; the late answer is released', async () => {
    const { page, core } = await openListening();
    const first = core.defer(START);
    await page.keyboard.down('AltRight');
    await first.called;
    await page.keyboard.up('AltRight');
    await page.keyboard.down('AltRight');
    await expect.poll(() => core.calls(START)).toHaveLength(2);
    first.resolve(null);
    await expect.poll(() => sessionCalls(core)).toEqual([START, START, RELEASE]);
    expect(core.logLines('main')).toContain('[HotkeyListener] Stale invoke returned: seq=1, current=2, sending release');
    // The second start is the tracked press: its release ends the recording.
    await page.clock.runFor(1000);
    await page.keyboard.up('AltRight');
    await expect.poll(() => sessionCalls(core)).toEqual([START, START, RELEASE, RELEASE]);
  });

  test('editability of the focused element', async () => {
    const { page, core } = await openListening();
    await page.evaluate(() => {
      document.body.insertAdjacentHTML(
        'beforeend',
        `<textarea id="area"></textarea><input id="text"><input id="search" type="search"><input id="password" type="password">
         <input id="checkbox" type="checkbox"><input id="range" type="range"><input id="color" type="color">
         <button id="button">b</button><div id="editable" contenteditable="true">x</div>
         <div id="plaintext" contenteditable="plaintext-only">x</div><div id="plain" tabindex="0">x</div>`,
      );
    });
    const cases: [string, boolean][] = [
      ['area', true],
      ['text', true],
      ['search', true],
      ['password', true],
      ['checkbox', false],
      ['range', false],
      ['color', false],
      ['button', false],
      ['editable', true],
      ['plaintext', false],
      ['plain', false],
    ];
    for (const [index, [id]] of cases.entries()) {
      await page.evaluate((target) => (document.getElementById(target) as HTMLElement).focus(), id);
      await page.keyboard.down('AltRight');
      await expect.poll(() => core.calls(START)).toHaveLength(index + 1);
      await page.keyboard.up('AltRight');
      // Past the double-tap window, so the next press starts again.
      await page.clock.runFor(1000);
    }
    expect(core.calls(START).map((call, index) => [cases[index]![0], call.args.isEditable])).toEqual(cases);
  });

  test('every window listens, and follows the core configuration events', async () => {
    const { page, core } = await openListening('toast');
    await core.emit('hotkey-config-changed', { key: 'Space', modifiers: ['Ctrl'] });
    await core.waitForLog(
      '[HotkeyListener] Config changed: key=Space, mods=["Ctrl"], resolved.isLegacy=false, allCodes=["ControlLeft","ControlRight","Space"]',
    );
    await page.keyboard.down('AltRight');
    await page.keyboard.up('AltRight');
    await page.keyboard.down('ControlLeft');
    await page.keyboard.down('Space');
    const start = await core.waitForCall(START);
    expect(start.window).toBe('toast');
    await page.keyboard.up('Space');
    await page.keyboard.up('ControlLeft');

    await core.emit('trigger-key-changed', 'BothAlt');
    await page.clock.runFor(1000);
    await page.keyboard.down('AltLeft');
    await expect.poll(() => core.calls(START, 'toast')).toHaveLength(2);
  });
});
