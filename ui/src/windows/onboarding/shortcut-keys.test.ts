import { describe, expect, it } from 'vitest';

import { captureKeyDown, captureKeyUp, type Capture } from './shortcut-capture';
import { codesOfName, isNamePressed, pressMatches, shortcutCodes, shortcutDrawing, type KeyPress } from './shortcut-keys';

describe('codes of a shortcut name', () => {
  it.each([
    ['Right Alt', ['AltRight']],
    ['Alt', ['AltLeft', 'AltRight']],
    ['Left Ctrl', ['ControlLeft']],
    ['Shift', ['ShiftLeft', 'ShiftRight']],
    ['Meta', ['MetaLeft', 'MetaRight']],
    ['Space', ['Space']],
    ['Globe', ['Fn', 'Globe']],
    ['A', ['KeyA', 'DigitA', 'A']],
    ['5', ['Key5', 'Digit5', '5']],
    ['F5', ['KeyF5', 'DigitF5', 'F5']],
  ])('%s → %j', (name, codes) => {
    expect(codesOfName(name)).toEqual(codes);
  });

  it('a shortcut lists its modifiers’ codes, then its key’s', () => {
    expect(shortcutCodes({ key: 'A', modifiers: ['Ctrl'] })).toEqual(['ControlLeft', 'ControlRight', 'KeyA', 'DigitA', 'A']);
    expect(shortcutCodes({ key: '', modifiers: ['Right Alt'] })).toEqual(['AltRight']);
  });

  it('a name is pressed while any of its codes is held', () => {
    expect(isNamePressed('Ctrl', new Set(['ControlRight']))).toBe(true);
    expect(isNamePressed('Left Ctrl', new Set(['ControlRight']))).toBe(false);
  });
});

describe('a key press that is the shortcut', () => {
  const press = (key: string, code: string, flags: Partial<KeyPress> = {}): KeyPress => ({
    key, code, altKey: false, ctrlKey: false, shiftKey: false, metaKey: false, ...flags,
  });
  it.each([
    ['Left Ctrl + A by key', press('a', 'KeyA', { ctrlKey: true }), { key: 'A', modifiers: ['Left Ctrl'] }, true],
    ['by code on another layout', press('q', 'KeyA', { ctrlKey: true }), { key: 'A', modifiers: ['Right Ctrl'] }, true],
    ['Space by its key " "', press(' ', 'Space', { shiftKey: true }), { key: 'Space', modifiers: ['Shift'] }, true],
    ['Shift + 1 gives "!", matched by Digit1', press('!', 'Digit1', { shiftKey: true }), { key: '1', modifiers: ['Left Shift'] }, true],
    ['F5 by key', press('F5', 'F5'), { key: 'F5', modifiers: [] }, true],
    ['an extra modifier held', press('a', 'KeyA', { ctrlKey: true, altKey: true }), { key: 'A', modifiers: ['Ctrl'] }, false],
    ['a modifier missing', press('a', 'KeyA'), { key: 'A', modifiers: ['Ctrl'] }, false],
    ['another key', press('b', 'KeyB', { ctrlKey: true }), { key: 'A', modifiers: ['Ctrl'] }, false],
    ['Meta for Meta', press('s', 'KeyS', { metaKey: true }), { key: 'S', modifiers: ['Meta'] }, true],
  ])('%s', (_name, event, hotkey, matches) => {
    expect(pressMatches(event, hotkey)).toBe(matches);
  });
});

describe('drawing of a shortcut', () => {
  it.each([
    [{ key: 'Right Alt', modifiers: [] }, 'right-alt'],
    [{ key: '', modifiers: ['Right Alt'] }, 'right-alt'],
    [{ key: 'Globe', modifiers: [] }, 'globe'],
    [{ key: '', modifiers: ['Globe'] }, 'globe'],
    [{ key: 'Left Alt', modifiers: [] }, 'key-caps'],
    [{ key: 'Right Alt', modifiers: ['Left Ctrl'] }, 'key-caps'],
    [{ key: '', modifiers: [] }, 'key-caps'],
  ])('%j → %s', (hotkey, drawing) => {
    expect(shortcutDrawing(hotkey)).toBe(drawing);
  });
});

describe('capturing a shortcut', () => {
  type Step = ['down' | 'up', string, string, number?];
  const start: Capture = { held: [], candidate: { key: 'Right Alt', modifiers: [] }, listening: true };
  const play = (steps: Step[], from = start) =>
    steps.reduce(
      (capture, [kind, key, code, location = 0]) => (kind === 'down' ? captureKeyDown : captureKeyUp)(capture, { key, code, location }),
      from,
    );

  it.each<[string, Step[], Capture['candidate'], boolean]>([
    ['Left Ctrl then A', [['down', 'Control', 'ControlLeft', 1], ['down', 'a', 'KeyA']], { key: 'A', modifiers: ['Left Ctrl'] }, false],
    ['Right Alt alone keeps listening', [['down', 'Alt', 'AltRight', 2]], { key: '', modifiers: ['Right Alt'] }, true],
    ['Right Alt pressed and released', [['down', 'Alt', 'AltRight', 2], ['up', 'Alt', 'AltRight', 2]], { key: '', modifiers: ['Right Alt'] }, true],
    [
      'Shift then Ctrl then Space: group order',
      [['down', 'Shift', 'ShiftLeft', 1], ['down', 'Control', 'ControlRight', 2], ['down', ' ', 'Space']],
      { key: 'Space', modifiers: ['Right Ctrl', 'Left Shift'] },
      false,
    ],
    [
      'a modifier released before the key no longer counts',
      [['down', 'Shift', 'ShiftLeft', 1], ['up', 'Shift', 'ShiftLeft', 1], ['down', 'Alt', 'AltLeft', 1], ['down', 'F5', 'F5']],
      { key: 'F5', modifiers: ['Left Alt'] },
      false,
    ],
    // Keys the core cannot match are not captured: the candidate and listening stay.
    ['Numpad5', [['down', '5', 'Numpad5', 3]], { key: 'Right Alt', modifiers: [] }, true],
    ['F13', [['down', 'F13', 'F13']], { key: 'Right Alt', modifiers: [] }, true],
    ['Enter', [['down', 'Enter', 'Enter']], { key: 'Right Alt', modifiers: [] }, true],
    ['Escape ends listening, the candidate unchanged', [['down', 'Escape', 'Escape']], { key: 'Right Alt', modifiers: [] }, false],
    ['Ctrl held, then Escape', [['down', 'Control', 'ControlLeft', 1], ['down', 'Escape', 'Escape']], { key: '', modifiers: ['Left Ctrl'] }, false],
  ])('%s', (_name, steps, candidate, listening) => {
    const capture = play(steps);
    expect(capture.candidate).toEqual(candidate);
    expect(capture.listening).toBe(listening);
  });
});
