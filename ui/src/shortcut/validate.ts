// Whether a shortcut may be used, and if not, the translation key of the reason. Both the settings
// page's recorder and the onboarding's shortcut step check with this.

const SINGLE_KEYS = new Set(['Space', 'Tab', 'Enter', 'Backspace']);
const CTRL_OR_META = ['Left Ctrl', 'Right Ctrl', 'Ctrl', 'Meta'];
const ALT = ['Left Alt', 'Right Alt', 'Alt'];
// Copy, paste, cut, undo, select all and save.
const EDITING_KEYS = new Set(['C', 'V', 'X', 'Z', 'A', 'S']);

export type HotkeyError = 'settings.hotkey.error_single_char' | 'settings.hotkey.error_system_conflict';

export function validateHotkey(key: string, modifiers: readonly string[]): HotkeyError | null {
  if (key === '' && modifiers.length === 0) return null;
  if (modifiers.length === 0 && (/^[A-Z0-9]$/.test(key) || SINGLE_KEYS.has(key))) return 'settings.hotkey.error_single_char';
  if (modifiers.some((name) => CTRL_OR_META.includes(name)) && EDITING_KEYS.has(key.toUpperCase())) {
    return 'settings.hotkey.error_system_conflict';
  }
  if (modifiers.some((name) => ALT.includes(name)) && key === 'F4') return 'settings.hotkey.error_system_conflict';
  return null;
}
