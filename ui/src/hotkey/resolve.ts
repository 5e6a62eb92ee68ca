// What the hotkey listener matches: a hotkey setting {key, modifiers} (the settings store's shape and
// the core's "hotkey-config-changed") or a trigger-key name turned into the web view's physical key
// codes ("AltRight", "ControlLeft", "KeyA", ...).

export interface HotkeySetting {
  key: string;
  modifiers: readonly string[];
}

export interface ResolvedHotkey {
  // A single trigger key (any of `legacyCodes` triggers) rather than a key combination.
  isLegacy: boolean;
  legacyCodes: readonly string[];
  // One set per modifier of a combination; any code of a set satisfies that modifier.
  modifierCodeSets: readonly (readonly string[])[];
  // The combination's main key, or "" when it has none.
  triggerCode: string;
  // Every code above: a key event with one of these is "our key".
  allCodes: readonly string[];
}

const TRIGGER_KEY_CODES: Record<string, readonly string[]> = {
  RightAlt: ['AltRight'],
  LeftAlt: ['AltLeft'],
  BothAlt: ['AltLeft', 'AltRight'],
  RightCtrl: ['ControlRight'],
  LeftCtrl: ['ControlLeft'],
  Globe: ['Fn'],
};

// The names a setting uses for a trigger key alone. "Fn" and "Alt (Both)" are the display names the
// core's "hotkey-config-changed" carries for two of them.
const PRESET_TRIGGER_KEYS: Record<string, string> = {
  'Right Alt': 'RightAlt',
  'Left Alt': 'LeftAlt',
  'Alt (Both)': 'BothAlt',
  'Right Ctrl': 'RightCtrl',
  'Left Ctrl': 'LeftCtrl',
  Globe: 'Globe',
  Fn: 'Globe',
};

const MODIFIER_CODES: Record<string, readonly string[]> = {
  'Left Ctrl': ['ControlLeft'],
  'Right Ctrl': ['ControlRight'],
  Ctrl: ['ControlLeft', 'ControlRight'],
  'Left Alt': ['AltLeft'],
  'Right Alt': ['AltRight'],
  Alt: ['AltLeft', 'AltRight'],
  'Left Shift': ['ShiftLeft'],
  'Right Shift': ['ShiftRight'],
  Shift: ['ShiftLeft', 'ShiftRight'],
  Meta: ['MetaLeft', 'MetaRight'],
};

const NAMED_KEY_CODES: Record<string, string> = {
  Space: 'Space',
  Tab: 'Tab',
  '`': 'Backquote',
  Backquote: 'Backquote',
  '\\': 'Backslash',
  Backslash: 'Backslash',
  ';': 'Semicolon',
  Semicolon: 'Semicolon',
  "'": 'Quote',
  Quote: 'Quote',
  ',': 'Comma',
  Comma: 'Comma',
  '.': 'Period',
  Period: 'Period',
  '/': 'Slash',
  Slash: 'Slash',
};

// The code of a combination's main key, "" when the name is not a key of the table.
export function keyCode(key: string): string {
  const named = NAMED_KEY_CODES[key];
  if (named) return named;
  if (/^[A-Z]$/.test(key)) return `Key${key}`;
  if (/^[0-9]$/.test(key)) return `Digit${key}`;
  if (/^F([1-9]|1[0-2])$/.test(key)) return key;
  return '';
}

// Legacy mode with the trigger key's codes; a name the core does not use matches nothing.
export function resolveTriggerKey(name: string): ResolvedHotkey {
  const codes = Object.hasOwn(TRIGGER_KEY_CODES, name) ? TRIGGER_KEY_CODES[name]! : [];
  return { isLegacy: true, legacyCodes: codes, modifierCodeSets: [], triggerCode: '', allCodes: codes };
}

export function resolveHotkey({ key, modifiers }: HotkeySetting): ResolvedHotkey {
  if (modifiers.length === 0 && Object.hasOwn(PRESET_TRIGGER_KEYS, key)) return resolveTriggerKey(PRESET_TRIGGER_KEYS[key]!);
  // A lone modifier stored as the key (what the shortcut recorder produces and the core accepts as
  // a combination of that modifier alone) would otherwise match nothing.
  const names = modifiers.length === 0 && Object.hasOwn(MODIFIER_CODES, key) ? [key] : modifiers;
  const modifierCodeSets = names.filter((name) => Object.hasOwn(MODIFIER_CODES, name)).map((name) => MODIFIER_CODES[name]!);
  const triggerCode = names === modifiers ? keyCode(key) : '';
  const allCodes = [...new Set([...modifierCodeSets.flat(), ...(triggerCode ? [triggerCode] : [])])];
  return { isLegacy: false, legacyCodes: [], modifierCodeSets, triggerCode, allCodes };
}

// Every modifier has a code held and the main key (if any) is held; a combination with neither never
// completes.
export function isComplete(hotkey: ResolvedHotkey, pressed: ReadonlySet<string>): boolean {
  if (hotkey.modifierCodeSets.length === 0 && !hotkey.triggerCode) return false;
  if (hotkey.triggerCode && !pressed.has(hotkey.triggerCode)) return false;
  return hotkey.modifierCodeSets.every((codes) => codes.some((code) => pressed.has(code)));
}

// Whether the hotkey is held right now: one of the trigger key's codes, or the whole combination.
export function isHeld(hotkey: ResolvedHotkey, pressed: ReadonlySet<string>): boolean {
  return hotkey.isLegacy ? hotkey.legacyCodes.some((code) => pressed.has(code)) : isComplete(hotkey, pressed);
}
