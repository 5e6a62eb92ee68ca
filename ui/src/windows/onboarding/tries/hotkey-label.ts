import type { Hotkey } from '../../../stores';

// The shortcut as the tries name it: modifiers, then the key, joined by " + ". With nothing set the
// user still has Alt, which every window's key handling treats as the trigger.
export function hotkeyLabel({ key, modifiers }: Hotkey): string {
  const names = [...modifiers, key].filter((name) => name !== '').map((name) => (name === 'Globe' ? 'Fn' : name));
  return names.length > 0 ? names.join(' + ') : 'Alt';
}
