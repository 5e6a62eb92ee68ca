// A key event's modifier flags as they stand once the event has happened. Engines disagree about a
// modifier key's own flag: Chromium clears Alt's flag at Alt's key-up, while WebKitGTK on X11 reads
// the keyboard state from before the event, so Alt's key-up still says Alt is down. Every reader of
// "what is held" goes through here, so a released modifier never counts as held in either engine.
import type { KeyEventFacts } from './key-names';
import type { ModifierFlags } from './stored-form';

export type KeyPhase = 'down' | 'up';

const FLAG_OF_KEY: Record<string, keyof ModifierFlags> = {
  Alt: 'altKey',
  AltGraph: 'altKey',
  Control: 'ctrlKey',
  Shift: 'shiftKey',
  Meta: 'metaKey',
};

const FLAG_OF_CODE: Record<string, keyof ModifierFlags> = {
  AltLeft: 'altKey',
  AltRight: 'altKey',
  ControlLeft: 'ctrlKey',
  ControlRight: 'ctrlKey',
  ShiftLeft: 'shiftKey',
  ShiftRight: 'shiftKey',
  MetaLeft: 'metaKey',
  MetaRight: 'metaKey',
};

// The flags after a key went down or up: a modifier key's own flag follows its own press or release,
// the others are taken as reported. (With both sides of one modifier held, releasing one clears the
// flag; the recorders hold each side by its code, so only a side pressed before they listened is lost.)
export function settledFlags(event: KeyEventFacts & ModifierFlags, phase: KeyPhase): ModifierFlags {
  const flags: ModifierFlags = { altKey: event.altKey, ctrlKey: event.ctrlKey, shiftKey: event.shiftKey, metaKey: event.metaKey };
  const own = Object.hasOwn(FLAG_OF_KEY, event.key) ? FLAG_OF_KEY[event.key] : Object.hasOwn(FLAG_OF_CODE, event.code) ? FLAG_OF_CODE[event.code] : undefined;
  if (own) flags[own] = phase === 'down';
  return flags;
}
