// The pure core of recording a trigger shortcut: key and modifier names from key events (only keys
// the core can match), the rule that accepts or refuses a shortcut, and the one stored form. The
// settings page's recorder and the onboarding's shortcut step both build on it; it knows no page.
export { modifierName, modifierNameOfCode, physicalCode, shortcutKeyName, type KeyEventFacts } from './key-names';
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
export { validateHotkey, type HotkeyError } from './validate';
