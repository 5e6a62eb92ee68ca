import { afterEach, expect, it, vi } from 'vitest';

import { revealOnceDrawn } from './reveal-main';
import { TestCore } from './test-core';
import { getCurrentWindow } from '../bridge/windows';

afterEach(() => vi.restoreAllMocks());

it.each([
  ['still shown (held): shown for good', true, ['is_visible', 'show']],
  ['hidden meanwhile (the onboarding came): stays hidden', false, ['is_visible']],
])('%s', async (_name, visible, commands) => {
  const core = new TestCore('main');
  core.answers['plugin:window|is_visible'] = () => visible;
  await revealOnceDrawn(getCurrentWindow(), async () => {});
  expect(core.calls.map((call) => call.cmd.replace('plugin:window|', ''))).toEqual(commands);
});

it('logs a failure and goes on', async () => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  const core = new TestCore('main');
  core.answers['plugin:window|is_visible'] = () => {
    throw 'window "main" no longer exists';
  };
  await revealOnceDrawn(getCurrentWindow(), async () => {});
  expect(console.error).toHaveBeenCalledWith('[App] Failed to show the main window:', 'window "main" no longer exists');
});
