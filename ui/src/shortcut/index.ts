// The pure core of recording a trigger shortcut: key and modifier names from key events (only keys
// the core can match) and back to physical codes, the rule that accepts or refuses a shortcut, and
// the one stored form. The settings page's recorder, the onboarding's shortcut step and the hotkey
// listener build on it; it knows no page.
export {
  modifierCodes,
  modifierName,
  modifierNameOfCode,
  physicalCode,
  shortcutKeyCode,
  shortcutKeyName,
  type KeyEventFacts,
} from './key-names';
export {
  EMPTY_SHORTCUT,
  MODIFIER_GROUPS,
  heldModifiers,
  isModifierName,
  normalizeShortcut,
  orderModifiers,
  type ModifierFlags,
  type Shortcut,
} from './stored-form';
export { settledFlags, type KeyPhase } from './modifier-flags';
export { validateHotkey, type HotkeyError } from './validate';
