// The onboarding's shortcut step: keys light up when pressed here or elsewhere, and the change
// dialog records, checks, stores and sends a new shortcut.
import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';

import { stepOn, stepsHarness } from './onboarding-steps';

const { harness, openStep } = stepsHarness();

const storedHotkey = (page: Page) =>
  page.evaluate(() => (JSON.parse(localStorage.getItem('tovi-settings-storage') ?? '{}') as { state?: { hotkey?: unknown } }).state?.hotkey);

// Every drawn key with a label, and whether it is lit.
const drawnKeys = (page: Page) =>
  page.locator('[data-lit]').evaluateAll((keys) => keys.filter((key) => key.textContent).map((key) => `${key.textContent}:${key.getAttribute('data-lit')}`));

// Step 4, once it hears "hotkey-state" (besides the page's own hotkey listener).
async function openListening(hotkey?: { key: string; modifiers: string[] }) {
  const opened = await openStep(3, hotkey ? { hotkey } : {});
  const before = opened.core.listenerCount('hotkey-state', 'onboarding');
  await stepOn(opened.page);
  await expect.poll(() => opened.core.listenerCount('hotkey-state', 'onboarding')).toBe(before + 1);
  return opened;
}

async function openDialog(page: Page) {
  await page.getByRole('button', { name: 'No, change hotkey' }).click();
  const dialog = page.getByRole('dialog', { name: 'Change Hotkey' });
  await expect.poll(() => dialog.getByTestId('shortcut-capture').getAttribute('data-listening')).toBe('true');
  return dialog;
}

const captured = (dialog: ReturnType<Page['getByRole']>) => dialog.locator('.shortcut-capture-caps').textContent();

describe('onboarding shortcut step', () => {
  test('the default shortcut: the drawn Alt key lights from the core and from the page', async () => {
    const { page, core } = await openListening();
    expect(await drawnKeys(page)).toEqual(['Alt:false']);
    await core.emit('hotkey-state', 'pressed');
    await expect.poll(() => drawnKeys(page)).toEqual(['Alt:true']);
    await core.emit('hotkey-state', 'released');
    await expect.poll(() => drawnKeys(page)).toEqual(['Alt:false']);

    await page.keyboard.down('AltRight');
    await expect.poll(() => drawnKeys(page)).toEqual(['Alt:true']);
    await page.keyboard.up('AltRight');
    await expect.poll(() => drawnKeys(page)).toEqual(['Alt:false']);
    expect(await page.getByText('(Simulated Keyboard Layout)').count()).toBe(1);
  });

  test('the Globe preset draws an Fn key', async () => {
    const { page, core } = await openListening({ key: '', modifiers: ['Globe'] });
    await core.emit('hotkey-state', 'pressed');
    await expect.poll(() => drawnKeys(page)).toEqual(['Fn:true']);
  });

  test('a combination: each key cap lights on its own, and pressing the whole shortcut types nothing', async () => {
    const { page } = await openListening({ key: 'D', modifiers: ['Left Ctrl'] });
    const area = page.locator('#notes');
    await page.evaluate(() => {
      document.body.insertAdjacentHTML('beforeend', '<input id="notes">');
      (window as unknown as { prevented: string[] }).prevented = [];
      window.addEventListener('keydown', (event) => {
        if (event.defaultPrevented) (window as unknown as { prevented: string[] }).prevented.push(event.code);
      });
    });
    await area.focus();
    expect(await drawnKeys(page)).toEqual(['Left Ctrl:false', 'D:false']);
    await page.keyboard.down('ControlLeft');
    await expect.poll(() => drawnKeys(page)).toEqual(['Left Ctrl:true', 'D:false']);
    await page.keyboard.down('KeyD');
    await expect.poll(() => drawnKeys(page)).toEqual(['Left Ctrl:true', 'D:true']);
    await page.keyboard.up('KeyD');
    await page.keyboard.up('ControlLeft');
    await page.keyboard.press('KeyD');
    await expect.poll(() => drawnKeys(page)).toEqual(['Left Ctrl:false', 'D:false']);
    // (The page keeps Ctrl's own press from acting in every window.)
    const prevented = await page.evaluate(() => (window as unknown as { prevented: string[] }).prevented);
    expect(prevented.filter((code) => !code.startsWith('Control'))).toEqual(['KeyD']);
    expect(await area.inputValue()).toBe('d');
  });

  test.each([
    ['Ctrl + C', ['ControlLeft', 'KeyC'], 'Left Ctrl' + 'C', 'Conflict with system shortcut'],
    ['A alone', ['KeyA'], 'A', 'Cannot use a single letter or number'],
  ])('%s is refused with its reason and nothing is saved', async (_name, keys, caps, reason) => {
    const { page, core } = await openListening();
    const dialog = await openDialog(page);
    for (const key of keys) await page.keyboard.down(key);
    for (const key of [...keys].reverse()) await page.keyboard.up(key);
    expect(await captured(dialog)).toBe(caps);
    await dialog.getByRole('button', { name: 'Confirm' }).click();
    await expect.poll(() => dialog.getByRole('alert').textContent()).toBe(reason);
    expect(core.calls('set_hotkey_config')).toEqual([]);
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    expect(await drawnKeys(page)).toEqual(['Alt:false']);
  });

  test.each([
    // keys pressed in the capture box → stored and sent
    ['Left Ctrl then D', ['ControlLeft', 'KeyD'], { key: 'D', modifiers: ['Left Ctrl'] }, ['Left Ctrl', 'D']],
    ['Right Alt alone', ['AltRight'], { key: 'Right Alt', modifiers: [] }, []],
    ['Shift, Ctrl, then Space: group order', ['ShiftLeft', 'ControlRight', 'Space'], { key: 'Space', modifiers: ['Right Ctrl', 'Left Shift'] }, ['Right Ctrl', 'Left Shift', 'Space']],
  ])('%s is stored, sent to the core and drawn', async (_name, keys, hotkey, caps) => {
    const { page, core } = await openListening();
    const dialog = await openDialog(page);
    await dialog.getByTestId('shortcut-capture').click();
    for (const key of keys) await page.keyboard.down(key);
    for (const key of [...keys].reverse()) await page.keyboard.up(key);
    await dialog.getByRole('button', { name: 'Confirm' }).click();
    const sent = await core.waitForCall('set_hotkey_config');
    expect(sent.args).toEqual(hotkey);
    await expect.poll(() => dialog.count()).toBe(0);
    expect(await storedHotkey(page)).toEqual(hotkey);
    if (caps.length) expect(await drawnKeys(page)).toEqual(caps.map((cap) => `${cap}:false`));
    else expect(await drawnKeys(page)).toEqual(['Alt:false']);
  });

  test('clicking the box and confirming at once saves the empty shortcut, which shows no key caps', async () => {
    const { page, core } = await openListening();
    const dialog = await openDialog(page);
    await dialog.getByTestId('shortcut-capture').click();
    expect(await dialog.getByText('Listening...').count()).toBe(1);
    await dialog.getByRole('button', { name: 'Confirm' }).click();
    expect((await core.waitForCall('set_hotkey_config')).args).toEqual({ key: '', modifiers: [] });
    await expect.poll(() => dialog.count()).toBe(0);
    expect(await drawnKeys(page)).toEqual([]);
  });

  test('keys the core cannot match are not captured; Escape stops listening and keeps the candidate', async () => {
    const { page } = await openListening();
    const dialog = await openDialog(page);
    const capture = dialog.getByTestId('shortcut-capture');
    await page.keyboard.down('ControlLeft');
    await page.keyboard.up('ControlLeft');
    expect(await captured(dialog)).toBe('Left Ctrl');
    for (const key of ['Numpad5', 'Enter']) await page.keyboard.press(key);
    // No keyboard the test can drive has F13.
    await page.evaluate(() => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'F13', code: 'F13', bubbles: true })));
    expect(await captured(dialog)).toBe('Left Ctrl');
    expect(await capture.getAttribute('data-listening')).toBe('true');
    await page.keyboard.press('Escape');
    await expect.poll(() => capture.getAttribute('data-listening')).toBe('false');
    expect(await captured(dialog)).toBe('Left Ctrl');
    expect(await capture.textContent()).toContain('点击重新录制');
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    expect(await dialog.count()).toBe(0);
    expect(await drawnKeys(page)).toEqual(['Alt:false']);
  });

  test('a shortcut the core refuses stays stored; the failure is logged', async () => {
    const { page, core } = await openListening();
    core.reject('set_hotkey_config', 'hook not running');
    const dialog = await openDialog(page);
    await page.keyboard.down('AltLeft');
    await page.keyboard.press('F5');
    await page.keyboard.up('AltLeft');
    await dialog.getByRole('button', { name: 'Confirm' }).click();
    await expect.poll(() => dialog.count()).toBe(0);
    expect(harness.consoleLines('onboarding')).toContain('error: [Onboarding] Failed to save hotkey config: hook not running');
    expect(await storedHotkey(page)).toEqual({ key: 'F5', modifiers: ['Left Alt'] });
  });
});
