import { expect, test } from 'vitest';

import { WINDOW_LABELS } from './fake-core';
import { pageHarness } from './harness';

const { openWindow } = pageHarness();

test.each(WINDOW_LABELS)('the %s window loads the bundle and announces itself to the core', async (label) => {
  const { page, core } = await openWindow(label);
  const init = await core.waitForLog(`[Sync] Window init: label=${label}, isMainWindow=${label === 'main'}`);
  expect(init.window).toBe(label);
  // The loading indicator is gone once the web UI mounted.
  await expect.poll(() => page.locator('.loading-spinner').count()).toBe(0);
});

test('a misspelt command and a plugin call the window may not make fail as the real core answers them', async () => {
  const { page, core } = await openWindow('result');
  const invoke = (command: string, args: Record<string, unknown> = {}) =>
    page.evaluate(([c, a]) => window.__tovi_bridge!.invoke(c, a).catch((e: unknown) => ({ rejected: e })), [command, args] as const);

  expect(await invoke('set_hotkey_confg', { key: 'A', modifiers: [] })).toEqual({ rejected: 'Command set_hotkey_confg not found' });
  expect(await invoke('set_debug_mode', { enabled: 'on' })).toEqual({
    rejected: 'invalid args `enabled` for command `set_debug_mode`: invalid type: string "on", expected a boolean',
  });
  expect(await invoke('plugin:autostart|enable')).toEqual({ rejected: 'plugin:autostart|enable is not allowed in window "result"' });
  expect(await invoke('plugin:opener|open_url', { url: 'file:///etc/passwd' })).toEqual({
    rejected: 'plugin:opener|open_url is not allowed in window "result"',
  });
  expect(await invoke('plugin:opener|open_url', { url: 'https://example.com/' })).toBeNull();

  expect(core.takeFailures().map((f) => f.call.command)).toEqual([
    'set_hotkey_confg',
    'set_debug_mode',
    'plugin:autostart|enable',
    'plugin:opener|open_url',
  ]);
});

test('a press on a drag region moves the window; a press on a button inside it does not', async () => {
  const { page, core } = await openWindow('result');
  await core.waitForLog('[Sync] Window init: label=result, isMainWindow=false');
  await page.evaluate(() => {
    document.body.insertAdjacentHTML(
      'beforeend',
      '<header data-drag-region style="height:40px"><span>Tovi</span><button>Close</button></header>',
    );
  });
  await page.getByRole('button', { name: 'Close' }).click();
  expect(core.calls('plugin:window|start_dragging')).toHaveLength(0);
  await page.getByText('Tovi').click();
  const [drag] = core.calls('plugin:window|start_dragging');
  expect(drag).toMatchObject({ window: 'result', args: { label: 'result' } });
});
