// Names of the keys a shortcut can hold, from a page's key event. Only keys the core's shortcut
// parser knows get a name, so whatever a recorder stores is a shortcut the core can match.

// What a name is worked out from: the produced key value, the physical key and, for modifiers, the side.
export interface KeyEventFacts {
  key: string;
  code: string;
  location?: number;
}

// Punctuation keys by physical code, named by the character they show on a US layout. The core also
// knows them by these words.
export const PUNCTUATION: Record<string, string> = {
  Backquote: '`',
  Backslash: '\\',
  Semicolon: ';',
  Quote: "'",
  Comma: ',',
  Period: '.',
  Slash: '/',
};

const RIGHT = 2;

// The name of a key of a shortcut ("A", "5", "F12", "Space", ";", "Globe"), or null for every other key.
// Numpad keys and function keys above F12 are left out: the core drops such names, and a numpad key
// alone would be stored as a shortcut that never fires.
export function shortcutKeyName({ key, code }: KeyEventFacts): string | null {
  if (key === 'Fn' || code === 'Fn') return 'Globe';
  if (code === 'Space' || key === ' ' || key === 'Spacebar') return 'Space';
  if (code === 'Tab') return 'Tab';
  if (Object.hasOwn(PUNCTUATION, code)) return PUNCTUATION[code]!;
  const letterOrDigit = /^(?:Key([A-Z])|Digit([0-9]))$/.exec(code);
  if (letterOrDigit) return letterOrDigit[1] ?? letterOrDigit[2]!;
  if (/^F([1-9]|1[0-2])$/.test(code)) return code;
  return null;
}

// The physical code of a shortcut's main key by any name the core knows for it ("A" → "KeyA", ";" and
// "Semicolon" → "Semicolon"), "" for other names. "Globe" gets none: it is a trigger key alone, never
// a combination's main key.
export function shortcutKeyCode(name: string): string {
  if (name === 'Space' || name === 'Tab') return name;
  const punctuation = Object.entries(PUNCTUATION).find(([code, character]) => name === code || name === character);
  if (punctuation) return punctuation[0];
  if (/^[A-Z]$/.test(name)) return `Key${name}`;
  if (/^[0-9]$/.test(name)) return `Digit${name}`;
  if (/^F([1-9]|1[0-2])$/.test(name)) return name;
  return '';
}

// The side-specific name of a pressed modifier key ("Right Alt", "Left Ctrl", "Meta"), or null.
// NOTE: "AltGraph" counts as Alt: on layouts with an AltGr key the right Alt key produces it, and the
// default shortcut (Right Alt) could not be recorded there otherwise.
export function modifierName({ key, location }: KeyEventFacts): string | null {
  const side = location === RIGHT ? 'Right' : 'Left';
  switch (key) {
    case 'Alt':
    case 'AltGraph':
      return `${key === 'AltGraph' ? 'Right' : side} Alt`;
    case 'Control':
      return `${side} Ctrl`;
    case 'Shift':
      return `${side} Shift`;
    case 'Meta':
      return 'Meta';
    default:
      return null;
  }
}

const SIDED_CODES: Record<string, string> = { Alt: 'Alt', AltGraph: 'Alt', Control: 'Control', Shift: 'Shift' };

// The physical code a recorder keeps in its held set. For Alt, Ctrl and Shift the side comes from the
// location, so both sides stay apart even where the platform reports one code for both.
export function physicalCode({ key, code, location }: KeyEventFacts): string {
  const sided = SIDED_CODES[key];
  if (!sided) return code;
  if (key === 'AltGraph') return 'AltRight';
  return `${sided}${location === RIGHT ? 'Right' : 'Left'}`;
}

// The modifier name of a held physical code ("AltRight" → "Right Alt"), or null for other codes.
const CODE_MODIFIERS: Record<string, string> = {
  AltLeft: 'Left Alt',
  AltRight: 'Right Alt',
  ControlLeft: 'Left Ctrl',
  ControlRight: 'Right Ctrl',
  ShiftLeft: 'Left Shift',
  ShiftRight: 'Right Shift',
  MetaLeft: 'Meta',
  MetaRight: 'Meta',
};

export function modifierNameOfCode(code: string): string | null {
  return Object.hasOwn(CODE_MODIFIERS, code) ? CODE_MODIFIERS[code]! : null;
}

// The physical codes that hold a modifier name: its side's, or both sides' for "Alt", "Ctrl", "Shift"
// and "Meta"; none for a name that is no modifier.
export function modifierCodes(name: string): string[] {
  return Object.entries(CODE_MODIFIERS)
    .filter(([, sided]) => sided === name || sided === `Left ${name}` || sided === `Right ${name}`)
    .map(([code]) => code);
}
