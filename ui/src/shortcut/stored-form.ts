// The one form a shortcut is stored and sent in: {key, modifiers}, modifiers in group order (Alt,
// Ctrl, Shift, Meta) with at most one name per group, a lone modifier as the key with no modifiers.
import { PUNCTUATION } from './key-names';

export interface Shortcut {
  key: string;
  modifiers: string[];
}

export const EMPTY_SHORTCUT: Shortcut = { key: '', modifiers: [] };

// The modifier names by group, in the order a stored shortcut lists them. The unsided name of a
// group means either side.
export const MODIFIER_GROUPS: readonly (readonly string[])[] = [
  ['Left Alt', 'Right Alt', 'Alt'],
  ['Left Ctrl', 'Right Ctrl', 'Ctrl'],
  ['Left Shift', 'Right Shift', 'Shift'],
  ['Meta'],
];

function groupOf(name: string): number {
  return MODIFIER_GROUPS.findIndex((group) => group.includes(name));
}

export function isModifierName(name: string): boolean {
  return groupOf(name) >= 0;
}

// The core knows the punctuation keys by word as well as by character; the stored form uses the character.
const KEY_WORDS: Record<string, string> = { ...PUNCTUATION, Fn: 'Globe' };

// Known modifier names, one per group (the first given wins), in group order.
export function orderModifiers(names: readonly string[]): string[] {
  const byGroup: (string | undefined)[] = [];
  for (const name of names) {
    const group = groupOf(name);
    if (group >= 0) byGroup[group] ??= name;
  }
  return byGroup.filter((name) => name !== undefined);
}

// Brings a shortcut from any recorder into the stored form. A key the core does not know is kept as
// it is, so that `validateHotkey` still sees it.
export function normalizeShortcut({ key, modifiers }: { key: string; modifiers: readonly string[] }): Shortcut {
  const named = Object.hasOwn(KEY_WORDS, key) ? KEY_WORDS[key]! : key;
  // The Globe key is a trigger of its own: the core knows it only alone.
  if (named === 'Globe') return { key: 'Globe', modifiers: [] };
  if (isModifierName(named)) {
    const all = orderModifiers([...modifiers, named]);
    return all.length === 1 ? { key: all[0]!, modifiers: [] } : { key: '', modifiers: all };
  }
  const ordered = orderModifiers(modifiers);
  if (named === '' && ordered.length === 1) return { key: ordered[0]!, modifiers: [] };
  return { key: named, modifiers: ordered };
}

// The modifiers held right now, in group order: a held side names that side; an event's flag without
// a held side names the group ("Ctrl" held since before a recorder began listening).
export interface ModifierFlags {
  altKey: boolean;
  ctrlKey: boolean;
  shiftKey: boolean;
  metaKey: boolean;
}

export function heldModifiers(held: ReadonlySet<string>, flags?: ModifierFlags): string[] {
  const names: string[] = [];
  const sided = (code: string, name: string, flag: boolean | undefined) => {
    if (held.has(`${code}Left`)) names.push(`Left ${name}`);
    if (held.has(`${code}Right`)) names.push(`Right ${name}`);
    if (flag && !held.has(`${code}Left`) && !held.has(`${code}Right`)) names.push(name);
  };
  sided('Alt', 'Alt', flags?.altKey);
  sided('Control', 'Ctrl', flags?.ctrlKey);
  sided('Shift', 'Shift', flags?.shiftKey);
  if (held.has('MetaLeft') || held.has('MetaRight') || flags?.metaKey) names.push('Meta');
  return names;
}
