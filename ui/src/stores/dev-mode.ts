import { create } from 'zustand';

// Physical key codes, so the sequence is the same on every keyboard layout.
export const UNLOCK_SEQUENCE = [
  'Numpad7',
  'Numpad3',
  'Period',
  'Equal',
  'Numpad1',
  'Digit9',
  'Digit2',
  'Numpad5',
  'Digit0',
  'Digit4',
] as const;

// The sequence after one more key: a key that breaks the prefix voids the attempt (it does not start
// a new one), and the whole sequence unlocks.
export function nextUnlockStep(typed: readonly string[], code: string): { typed: string[]; unlocked: boolean } {
  const next = [...typed, code];
  if (next.some((key, i) => key !== UNLOCK_SEQUENCE[i])) return { typed: [], unlocked: false };
  if (next.length === UNLOCK_SEQUENCE.length) return { typed: [], unlocked: true };
  return { typed: next, unlocked: false };
}

export interface DevModeState {
  isDevMode: boolean;
  keySequence: string[];
  setDevMode(on: boolean): void;
  // True when this key completed the sequence and turned developer mode on.
  addKey(code: string): boolean;
  resetSequence(): void;
}

// Per window and in memory only: every page load starts with developer mode off.
export const useDevMode = create<DevModeState>((set, get) => ({
  isDevMode: false,
  keySequence: [],
  setDevMode: (on) => set({ isDevMode: on }),
  addKey: (code) => {
    if (get().isDevMode) return false;
    const { typed, unlocked } = nextUnlockStep(get().keySequence, code);
    set(unlocked ? { isDevMode: true, keySequence: [] } : { keySequence: typed });
    return unlocked;
  },
  resetSequence: () => set({ keySequence: [] }),
}));
