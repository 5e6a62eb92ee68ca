// Recording a new shortcut in the onboarding's change dialog: each key press while listening
// changes the candidate. Names come from the shared shortcut core, so only keys the core can match
// are ever captured.
import { modifierNameOfCode, orderModifiers, physicalCode, shortcutKeyName, type KeyEventFacts, type Shortcut } from '../../shortcut';

export interface Capture {
  // Physical codes held now, in the order they went down.
  held: readonly string[];
  candidate: Shortcut;
  listening: boolean;
}

export function captureKeyDown(capture: Capture, event: KeyEventFacts): Capture {
  if (event.key === 'Escape') return { ...capture, listening: false };
  const code = physicalCode(event);
  const held = capture.held.includes(code) ? capture.held : [...capture.held, code];
  const key = shortcutKeyName(event);
  if (key !== null) {
    const modifiers = orderModifiers(held.flatMap((heldCode) => modifierNameOfCode(heldCode) ?? []));
    return { held, candidate: { key, modifiers }, listening: false };
  }
  const modifier = modifierNameOfCode(code);
  // A modifier alone may be the whole shortcut: keep listening for a key to go with it.
  if (modifier !== null) return { held, candidate: { key: '', modifiers: [modifier] }, listening: true };
  return { ...capture, held };
}

export function captureKeyUp(capture: Capture, event: KeyEventFacts): Capture {
  const code = physicalCode(event);
  return { ...capture, held: capture.held.filter((heldCode) => heldCode !== code) };
}
