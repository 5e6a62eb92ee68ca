import { afterEach, expect, it, vi } from 'vitest';

import { revealOnceDrawn } from './reveal';
import { Rejection, installTestTransport } from './test-transport';
import { getCurrentWindow } from './windows';

afterEach(() => vi.restoreAllMocks());

it.each([
  ['still shown (held): shown for good', true, ['is_visible', 'show']],
  ['hidden meanwhile: stays hidden', false, ['is_visible']],
])('%s', async (_name, visible, commands) => {
  const transport = installTestTransport('toast');
  transport.answer = ({ cmd }) => (cmd === 'plugin:window|is_visible' ? visible : null);
  await revealOnceDrawn(getCurrentWindow(), async () => {});
  expect(transport.calls.map((call) => call.cmd.replace('plugin:window|', ''))).toEqual(commands);
  expect(transport.calls.every((call) => call.args.label === 'toast')).toBe(true);
});

it('logs a failure and goes on', async () => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  const transport = installTestTransport('main');
  transport.answer = () => new Rejection('window "main" no longer exists');
  await revealOnceDrawn(getCurrentWindow(), async () => {});
  expect(console.error).toHaveBeenCalledWith('[App] Failed to show the window:', 'window "main" no longer exists');
});
