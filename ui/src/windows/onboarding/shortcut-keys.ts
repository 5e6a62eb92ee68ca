// The shortcut step's view of keys: which physical codes light a name, when a key press is the
// shortcut itself, and which drawing suits the shortcut.
import { modifierCodes, settledFlags } from '../../shortcut';
import type { Hotkey } from '../../stores';

// The physical codes ("AltRight", "KeyA", ...) whose press lights the key of that name.
export function codesOfName(name: string): readonly string[] {
  const modifier = modifierCodes(name);
  if (modifier.length > 0) return modifier;
  if (name === 'Space') return ['Space'];
  if (name === 'Globe') return ['Fn', 'Globe'];
  return [`Key${name}`, `Digit${name}`, name];
}

export const isNamePressed = (name: string, held: ReadonlySet<string>) => codesOfName(name).some((code) => held.has(code));

// Every code of the shortcut: its modifiers', then its key's.
export function shortcutCodes({ key, modifiers }: Hotkey): string[] {
  return [...modifiers, ...(key ? [key] : [])].flatMap((name) => codesOfName(name));
}

export interface KeyPress {
  key: string;
  code: string;
  altKey: boolean;
  ctrlKey: boolean;
  shiftKey: boolean;
  metaKey: boolean;
}

const GROUP_NAMES = {
  altKey: ['Left Alt', 'Right Alt', 'Alt'],
  ctrlKey: ['Left Ctrl', 'Right Ctrl', 'Ctrl'],
  shiftKey: ['Left Shift', 'Right Shift', 'Shift'],
  metaKey: ['Meta'],
} as const;

// A press of the whole shortcut: the same modifier groups down (either side) and its key.
export function pressMatches(press: KeyPress, { key, modifiers }: Hotkey): boolean {
  const flags = settledFlags(press, 'down');
  const groups = Object.entries(GROUP_NAMES) as [keyof typeof GROUP_NAMES, readonly string[]][];
  if (groups.some(([flag, names]) => flags[flag] !== modifiers.some((name) => names.includes(name)))) return false;
  const pressed = press.key === ' ' ? 'Space' : press.key.length === 1 ? press.key.toUpperCase() : press.key;
  return pressed === key || press.code === `Key${key}` || press.code === `Digit${key}` || press.code === key;
}

export type ShortcutDrawing = 'right-alt' | 'globe' | 'key-caps';

// The two presets get a drawn keyboard, in either of the forms a lone key may be stored in.
export function shortcutDrawing({ key, modifiers }: Hotkey): ShortcutDrawing {
  const lone = modifiers.length === 0 ? key : key === '' && modifiers.length === 1 ? modifiers[0] : undefined;
  if (lone === 'Right Alt') return 'right-alt';
  if (lone === 'Globe') return 'globe';
  return 'key-caps';
}

// The names drawn as key caps, modifiers first, with how each is labelled.
export const keyCapNames = ({ key, modifiers }: Hotkey) => [...modifiers, ...(key ? [key] : [])];
export const keyCapLabel = (name: string) => (name === 'Globe' ? 'Fn' : name);
