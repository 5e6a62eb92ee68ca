import { describe, expect, test } from 'vitest';

import {
  heldModifiers,
  modifierCodes,
  modifierName,
  modifierNameOfCode,
  normalizeShortcut,
  physicalCode,
  settledFlags,
  shortcutKeyCode,
  shortcutKeyName,
  validateHotkey,
} from '.';

describe('shortcutKeyName', () => {
  test.each([
    [{ key: 'a', code: 'KeyA' }, 'A'],
    [{ key: 'A', code: 'KeyA' }, 'A'],
    [{ key: '0', code: 'Digit0' }, '0'],
    [{ key: 'F12', code: 'F12' }, 'F12'],
    [{ key: 'F1', code: 'F1' }, 'F1'],
    [{ key: "'", code: 'Quote' }, "'"],
    [{ key: '`', code: 'Backquote' }, '`'],
    [{ key: '\\', code: 'Backslash' }, '\\'],
    [{ key: ' ', code: '' }, 'Space'],
    [{ key: 'Tab', code: 'Tab' }, 'Tab'],
    [{ key: 'Fn', code: '' }, 'Globe'],
    [{ key: 'Unidentified', code: 'Fn' }, 'Globe'],
    // Keys the core would drop: a numpad key alone would become a shortcut that never fires.
    [{ key: '5', code: 'Numpad5' }, null],
    [{ key: 'F13', code: 'F13' }, null],
    [{ key: 'F24', code: 'F24' }, null],
    [{ key: '-', code: 'Minus' }, null],
    [{ key: 'Enter', code: 'Enter' }, null],
    [{ key: 'Escape', code: 'Escape' }, null],
    [{ key: 'Alt', code: 'AltRight' }, null],
  ])('%j is %j', (event, name) => {
    expect(shortcutKeyName(event)).toBe(name);
  });
});

// The hotkey listener turns stored names back into codes: every key a recorder names must come back
// as the code it was recorded from, or the stored shortcut would never fire.
describe('names back to codes', () => {
  const KEY_CODES = ['KeyA', 'KeyZ', 'Digit0', 'Digit9', 'F1', 'F12', 'Space', 'Tab'];
  const PUNCTUATION_CODES = ['Backquote', 'Backslash', 'Semicolon', 'Quote', 'Comma', 'Period', 'Slash'];
  test.each([...KEY_CODES, ...PUNCTUATION_CODES])('the key %s', (code) => {
    expect(shortcutKeyCode(shortcutKeyName({ key: '', code })!)).toBe(code);
  });

  test.each([
    // The core's word forms of the punctuation keys.
    ['Semicolon', 'Semicolon'],
    ['Period', 'Period'],
    ['Globe', ''],
    ['a', ''],
    ['F13', ''],
    ['Enter', ''],
    ['toString', ''],
  ])('the key name %j', (name, code) => {
    expect(shortcutKeyCode(name)).toBe(code);
  });

  const MODIFIER_CODES = ['AltLeft', 'AltRight', 'ControlLeft', 'ControlRight', 'ShiftLeft', 'ShiftRight', 'MetaLeft', 'MetaRight'];
  test.each(MODIFIER_CODES)('the modifier %s', (code) => {
    expect(modifierCodes(modifierNameOfCode(code)!)).toContain(code);
  });

  test.each([
    ['Right Alt', ['AltRight']],
    ['Ctrl', ['ControlLeft', 'ControlRight']],
    ['Meta', ['MetaLeft', 'MetaRight']],
    ['Hyper', []],
  ])('the modifier name %j', (name, codes) => {
    expect(modifierCodes(name)).toEqual(codes);
  });
});

describe('modifier names and physical codes by location', () => {
  test.each([
    [{ key: 'Alt', code: 'AltRight', location: 2 }, 'Right Alt', 'AltRight'],
    [{ key: 'Alt', code: 'AltLeft', location: 1 }, 'Left Alt', 'AltLeft'],
    [{ key: 'AltGraph', code: 'AltRight', location: 2 }, 'Right Alt', 'AltRight'],
    [{ key: 'Control', code: 'ControlRight', location: 2 }, 'Right Ctrl', 'ControlRight'],
    // The side comes from the location, not the code.
    [{ key: 'Control', code: 'ControlRight', location: 1 }, 'Left Ctrl', 'ControlLeft'],
    [{ key: 'Shift', code: 'ShiftLeft', location: 0 }, 'Left Shift', 'ShiftLeft'],
    [{ key: 'Meta', code: 'MetaRight', location: 2 }, 'Meta', 'MetaRight'],
    [{ key: 'a', code: 'KeyA', location: 0 }, null, 'KeyA'],
  ])('%j', (event, name, code) => {
    expect(modifierName(event)).toBe(name);
    expect(physicalCode(event)).toBe(code);
  });
});

describe('validateHotkey', () => {
  const SINGLE = 'settings.hotkey.error_single_char';
  const CONFLICT = 'settings.hotkey.error_system_conflict';
  test.each([
    ['', [], null],
    ['A', [], SINGLE],
    ['7', [], SINGLE],
    ['Space', [], SINGLE],
    ['Tab', [], SINGLE],
    ['Enter', [], SINGLE],
    ['Backspace', [], SINGLE],
    ['A', ['Left Shift'], null],
    ['C', ['Left Ctrl'], CONFLICT],
    ['V', ['Ctrl'], CONFLICT],
    ['Z', ['Right Ctrl'], CONFLICT],
    ['S', ['Meta'], CONFLICT],
    ['a', ['Left Ctrl'], CONFLICT],
    ['B', ['Left Ctrl'], null],
    ['F4', ['Left Alt'], CONFLICT],
    ['F4', ['Alt'], CONFLICT],
    ['F5', ['Left Alt'], null],
    ['F4', [], null],
    [';', [], null],
    ['Right Alt', [], null],
    ['', ['Left Alt', 'Left Ctrl'], null],
    ['Space', ['Left Ctrl'], null],
  ])('%j with %j', (key, modifiers, reason) => {
    expect(validateHotkey(key, modifiers)).toBe(reason);
  });
});

describe('normalizeShortcut', () => {
  test.each([
    ['a lone modifier as the only modifier', { key: '', modifiers: ['Right Alt'] }, { key: 'Right Alt', modifiers: [] }],
    ['a lone modifier as the key', { key: 'Meta', modifiers: [] }, { key: 'Meta', modifiers: [] }],
    ['modifiers in press order', { key: '', modifiers: ['Left Ctrl', 'Meta', 'Left Alt'] }, { key: '', modifiers: ['Left Alt', 'Left Ctrl', 'Meta'] }],
    ['a modifier as the key of a chord', { key: 'Left Alt', modifiers: ['Left Shift'] }, { key: '', modifiers: ['Left Alt', 'Left Shift'] }],
    ['two names of one group', { key: 'A', modifiers: ['Right Shift', 'Left Shift'] }, { key: 'A', modifiers: ['Right Shift'] }],
    ['unknown modifier names', { key: 'A', modifiers: ['Hyper', 'Left Ctrl'] }, { key: 'A', modifiers: ['Left Ctrl'] }],
    ['a key by its word', { key: 'Quote', modifiers: ['Left Ctrl'] }, { key: "'", modifiers: ['Left Ctrl'] }],
    ['Fn', { key: 'Fn', modifiers: [] }, { key: 'Globe', modifiers: [] }],
    ['Globe with modifiers', { key: 'Globe', modifiers: ['Left Ctrl'] }, { key: 'Globe', modifiers: [] }],
    ['the empty shortcut', { key: '', modifiers: [] }, { key: '', modifiers: [] }],
    ['a key the core does not know', { key: 'Enter', modifiers: [] }, { key: 'Enter', modifiers: [] }],
  ])('%s', (_, given, stored) => {
    expect(normalizeShortcut(given)).toEqual(stored);
  });
});

describe('heldModifiers', () => {
  const noFlags = { altKey: false, ctrlKey: false, shiftKey: false, metaKey: false };
  test.each([
    ['held sides in group order', ['MetaLeft', 'ShiftRight', 'ControlLeft', 'AltRight'], undefined, ['Right Alt', 'Left Ctrl', 'Right Shift', 'Meta']],
    ['a flag without a held side names the group', [], { ...noFlags, ctrlKey: true }, ['Ctrl']],
    ['a flag with a held side adds nothing', ['ControlRight'], { ...noFlags, ctrlKey: true }, ['Right Ctrl']],
    ['the Meta flag', [], { ...noFlags, metaKey: true }, ['Meta']],
    ['other keys are no modifiers', ['KeyA'], noFlags, []],
  ])('%s', (_, held, flags, names) => {
    expect(heldModifiers(new Set(held), flags)).toEqual(names);
  });
});

describe('settledFlags', () => {
  const flags = (on: string[] = []) => ({
    altKey: on.includes('alt'),
    ctrlKey: on.includes('ctrl'),
    shiftKey: on.includes('shift'),
    metaKey: on.includes('meta'),
  });
  // Each engine's flags as measured for the same key, and what both settle to.
  test.each([
    ['Right Alt up, Chromium', { key: 'Alt', code: 'AltRight', location: 2, ...flags() }, 'up', flags()],
    ['Right Alt up, WebKitGTK (its own flag still on)', { key: 'Alt', code: 'AltRight', location: 2, ...flags(['alt']) }, 'up', flags()],
    ['Left Alt down, both engines', { key: 'Alt', code: 'AltLeft', location: 1, ...flags(['alt']) }, 'down', flags(['alt'])],
    ['Left Alt down, reported from before the event', { key: 'Alt', code: 'AltLeft', location: 1, ...flags() }, 'down', flags(['alt'])],
    ['Left Ctrl up with Alt still held, WebKitGTK', { key: 'Control', code: 'ControlLeft', location: 1, ...flags(['alt', 'ctrl']) }, 'up', flags(['alt'])],
    ['AltGr up, WebKitGTK', { key: 'AltGraph', code: 'AltRight', location: 2, ...flags(['alt']) }, 'up', flags()],
    ['Super up named by its code only', { key: 'Unidentified', code: 'MetaLeft', location: 1, ...flags(['meta']) }, 'up', flags()],
    ['a letter keeps the flags as reported', { key: 'a', code: 'KeyA', location: 0, ...flags(['ctrl', 'shift']) }, 'up', flags(['ctrl', 'shift'])],
  ] as const)('%s', (_, event, phase, settled) => {
    expect(settledFlags(event, phase)).toEqual(settled);
  });
});
