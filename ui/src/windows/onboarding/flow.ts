// The onboarding's fixed shape: nine steps in four header phases, the progress they make, and the
// compact drawing of short windows. Pure, so the header and the page share one reading of a step.

export const FIRST_STEP = 1;
export const LAST_STEP = 9;

export type PhaseKey = 'signup' | 'permissions' | 'settings' | 'try';

// In header order; each phase covers its steps up to `last`.
export const PHASES: readonly { key: PhaseKey; last: number }[] = [
  { key: 'signup', last: 1 },
  { key: 'permissions', last: 2 },
  { key: 'settings', last: 4 },
  { key: 'try', last: LAST_STEP },
];

export function phaseOf(step: number): PhaseKey {
  return (PHASES.find((phase) => step <= phase.last) ?? PHASES[PHASES.length - 1]!).key;
}

// How far the line under the header is filled, in percent of its width.
export function progressPercent(step: number): number {
  return Math.min((step / LAST_STEP) * 100, 100);
}

// Sign-in can never be revisited, and the privacy step leads only forward.
export const backOffered = (step: number) => step >= 3;

// Below this inner height the screens are drawn smaller, so a window shrunk to its monitor still
// shows a whole screen.
export const COMPACT_BELOW_HEIGHT = 640;
export const COMPACT_ZOOM = 0.85;

export function zoomFor(innerHeight: number): number {
  return innerHeight < COMPACT_BELOW_HEIGHT ? COMPACT_ZOOM : 1;
}
