// What the hotkey listener matches: a hotkey setting {key, modifiers} (the settings store's shape and
// the core's "hotkey-config-changed") or a trigger-key name turned into the web view's physical key
// codes ("AltRight", "ControlLeft", "KeyA", ...). The names of keys and modifiers are the shortcut
// core's, so what a recorder stores is what this matches.
import { modifierCodes, shortcutKeyCode } from '../shortcut';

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

// Legacy mode with the trigger key's codes; a name the core does not use matches nothing.
export function resolveTriggerKey(name: string): ResolvedHotkey {
  const codes = Object.hasOwn(TRIGGER_KEY_CODES, name) ? TRIGGER_KEY_CODES[name]! : [];
  return { isLegacy: true, legacyCodes: codes, modifierCodeSets: [], triggerCode: '', allCodes: codes };
}

export function resolveHotkey({ key, modifiers }: HotkeySetting): ResolvedHotkey {
  if (modifiers.length === 0 && Object.hasOwn(PRESET_TRIGGER_KEYS, key)) return resolveTriggerKey(PRESET_TRIGGER_KEYS[key]!);
  // A lone modifier stored as the key (what the shortcut recorder produces and the core accepts as
  // a combination of that modifier alone) would otherwise match nothing.
  const names = modifiers.length === 0 && modifierCodes(key).length > 0 ? [key] : modifiers;
  const modifierCodeSets = names.map(modifierCodes).filter((codes) => codes.length > 0);
  const triggerCode = names === modifiers ? shortcutKeyCode(key) : '';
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
