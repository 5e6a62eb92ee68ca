import { describe, expect, test } from 'vitest';

import { isComplete, resolveHotkey, resolveTriggerKey } from './resolve';

const legacy = (...codes: string[]) => ({ isLegacy: true, legacyCodes: codes, modifierCodeSets: [], triggerCode: '', allCodes: codes });
const combo = (modifierCodeSets: string[][], triggerCode: string) => ({
  isLegacy: false,
  legacyCodes: [],
  modifierCodeSets,
  triggerCode,
  allCodes: [...modifierCodeSets.flat(), ...(triggerCode ? [triggerCode] : [])],
});

describe('resolving a hotkey setting', () => {
  test.each([
    ['Right Alt', [], legacy('AltRight')],
    ['Left Alt', [], legacy('AltLeft')],
    ['Right Ctrl', [], legacy('ControlRight')],
    ['Left Ctrl', [], legacy('ControlLeft')],
    ['Globe', [], legacy('Fn')],
    // The core's display names in "hotkey-config-changed".
    ['Fn', [], legacy('Fn')],
    ['Alt (Both)', [], legacy('AltLeft', 'AltRight')],
    // A preset name with modifiers is no preset.
    ['Right Alt', ['Ctrl'], combo([['ControlLeft', 'ControlRight']], '')],
    ['Space', ['Ctrl', 'Shift'], combo([['ControlLeft', 'ControlRight'], ['ShiftLeft', 'ShiftRight']], 'Space')],
    ['A', ['Left Ctrl', 'Right Shift'], combo([['ControlLeft'], ['ShiftRight']], 'KeyA')],
    ['7', ['Meta'], combo([['MetaLeft', 'MetaRight']], 'Digit7')],
    ['F12', ['Alt'], combo([['AltLeft', 'AltRight']], 'F12')],
    ['Tab', ['Left Alt'], combo([['AltLeft']], 'Tab')],
    ['`', ['Ctrl'], combo([['ControlLeft', 'ControlRight']], 'Backquote')],
    ['\\', ['Ctrl'], combo([['ControlLeft', 'ControlRight']], 'Backslash')],
    ['Quote', ['Ctrl'], combo([['ControlLeft', 'ControlRight']], 'Quote')],
    ['/', ['Ctrl'], combo([['ControlLeft', 'ControlRight']], 'Slash')],
    // An unknown key leaves the modifiers alone; unknown modifier names are dropped.
    ['Enter', ['Ctrl', 'Hyper'], combo([['ControlLeft', 'ControlRight']], '')],
    ['a', ['Shift'], combo([['ShiftLeft', 'ShiftRight']], '')],
    ['F13', ['Shift'], combo([['ShiftLeft', 'ShiftRight']], '')],
    // No modifiers and no known key: nothing ever completes it.
    ['Enter', [], combo([], '')],
    ['', [], combo([], '')],
    // A lone modifier stored as the key is a combination of that modifier.
    ['Left Shift', [], combo([['ShiftLeft']], '')],
    ['Meta', [], combo([['MetaLeft', 'MetaRight']], '')],
    ['Ctrl', [], combo([['ControlLeft', 'ControlRight']], '')],
  ])('%j with %j', (key, modifiers, resolved) => {
    expect(resolveHotkey({ key, modifiers })).toEqual(resolved);
  });

  test.each([
    ['RightAlt', ['AltRight']],
    ['BothAlt', ['AltLeft', 'AltRight']],
    ['Globe', ['Fn']],
    ['Right Alt', []],
    ['toString', []],
  ])('trigger key %s', (name, codes) => {
    expect(resolveTriggerKey(name)).toEqual(legacy(...codes));
  });
});

describe('a complete combination', () => {
  const ctrlShiftSpace = resolveHotkey({ key: 'Space', modifiers: ['Ctrl', 'Shift'] });
  test.each([
    [ctrlShiftSpace, ['ControlRight', 'ShiftLeft', 'Space'], true],
    [ctrlShiftSpace, ['ControlLeft', 'ShiftLeft', 'Space', 'KeyQ'], true],
    [ctrlShiftSpace, ['ControlLeft', 'Space'], false],
    [ctrlShiftSpace, ['ControlLeft', 'ShiftRight'], false],
    [resolveHotkey({ key: 'Enter', modifiers: ['Ctrl'] }), ['ControlLeft'], true],
    [resolveHotkey({ key: 'Enter', modifiers: [] }), ['Enter'], false],
  ])('%#: %j held', (hotkey, held, complete) => {
    expect(isComplete(hotkey, new Set(held))).toBe(complete);
  });
});
