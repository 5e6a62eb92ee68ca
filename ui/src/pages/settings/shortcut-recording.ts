// What the shortcut recorder makes of the keys pressed and released while it listens: a shortcut to
// report, a refusal, or nothing yet. Kept apart from the page so that it runs on plain key facts.
import {
  heldModifiers,
  modifierName,
  normalizeShortcut,
  physicalCode,
  settledFlags,
  shortcutKeyName,
  validateHotkey,
  type HotkeyError,
  type KeyEventFacts,
  type ModifierFlags,
  type Shortcut,
} from '../../shortcut';

export type RecordingKeyEvent = KeyEventFacts & ModifierFlags;

export interface RecordingView {
  listening: boolean;
  error: HotkeyError | null;
  preview: Shortcut | null;
}

export interface RecordingDeps {
  // An accepted shortcut, in the stored form.
  report(shortcut: Shortcut): void;
  changed(view: RecordingView): void;
  after(ms: number, fire: () => void): () => void;
}

// A modifier released alone waits this long for a key released with it (one pressed before the
// recorder began listening) before it becomes the shortcut by itself.
export const SINGLE_MODIFIER_WAIT_MS = 150;

const OTHER_SIDE: Record<string, string> = {
  AltLeft: 'AltRight',
  AltRight: 'AltLeft',
  ControlLeft: 'ControlRight',
  ControlRight: 'ControlLeft',
  ShiftLeft: 'ShiftRight',
  ShiftRight: 'ShiftLeft',
};

interface PendingSingle {
  cancel(): void;
  modifiers: string[];
}

export class ShortcutRecording {
  private view: RecordingView = { listening: false, error: null, preview: null };
  private held = new Set<string>();
  private finished = false;
  private largest: string[] = [];
  private pending: PendingSingle | null = null;

  constructor(private readonly deps: RecordingDeps) {}

  get current(): RecordingView {
    return this.view;
  }

  // A click on the control: everything starts over, listening.
  start(): void {
    this.held.clear();
    this.finished = false;
    this.largest = [];
    this.cancelPending();
    this.update({ listening: true, error: null, preview: null });
  }

  // Escape, a press outside the control, or the control going away: nothing is reported.
  stop(): void {
    this.cancelPending();
    this.update({ ...this.view, listening: false, preview: null });
  }

  finish(key: string, modifiers: readonly string[]): void {
    if (this.finished) return;
    this.finished = true;
    this.cancelPending();
    const shortcut = normalizeShortcut({ key, modifiers });
    const error = validateHotkey(shortcut.key, shortcut.modifiers);
    this.update({ listening: false, error, preview: null });
    if (!error) this.deps.report(shortcut);
  }

  keyDown(event: RecordingKeyEvent): void {
    if (this.finished) return;
    if (event.key === 'Escape') return this.stop();
    const code = physicalCode(event);
    const modifier = modifierName(event);
    const keyName = shortcutKeyName(event);
    if (OTHER_SIDE[code]) this.held.delete(OTHER_SIDE[code]);
    this.held.add(code);
    const flags = settledFlags(event, 'down');
    if (keyName) {
      const modifiers = heldModifiers(this.held, flags);
      this.update({ ...this.view, preview: { key: keyName, modifiers } });
      return this.finish(keyName, modifiers);
    }
    if (modifier) {
      const modifiers = heldModifiers(this.held, flags);
      this.update({ ...this.view, preview: { key: '', modifiers } });
      if (modifiers.length > this.largest.length) this.largest = modifiers;
    }
  }

  keyUp(event: RecordingKeyEvent): void {
    if (this.finished) return;
    const code = physicalCode(event);
    const modifier = modifierName(event);
    const keyName = shortcutKeyName(event);
    // A released modifier's own flag may still be on (WebKitGTK); it must not count as held.
    const flags = settledFlags(event, 'up');
    if (keyName && this.pending) return this.finish(keyName, this.pending.modifiers);
    if (keyName && !this.held.has(code)) {
      const modifiers = heldModifiers(this.held, flags);
      if (modifiers.length > 0) return this.finish(keyName, modifiers);
    }
    this.held.delete(code);
    if (!modifier) return;
    const stillHeld = heldModifiers(this.held, flags);
    if (stillHeld.length > 0) return this.update({ ...this.view, preview: { key: '', modifiers: stillHeld } });
    if (this.largest.length >= 2) return this.finish('', this.largest);
    this.cancelPending();
    const cancel = this.deps.after(SINGLE_MODIFIER_WAIT_MS, () => {
      this.pending = null;
      this.finish(modifier, []);
    });
    this.pending = { cancel, modifiers: [modifier] };
  }

  private cancelPending(): void {
    this.pending?.cancel();
    this.pending = null;
  }

  private update(view: RecordingView): void {
    this.view = view;
    this.deps.changed(view);
  }
}
