// The scripted search the search try plays without end: silence, the spoken command appearing
// character by character, a moment of thinking, the answer, and again.

export type DemoPhase = 'idle' | 'listening' | 'processing' | 'result';

export interface DemoFrame {
  phase: DemoPhase;
  // Characters of command word + query shown.
  revealed: number;
}

export interface DemoStep {
  // Milliseconds after the step before.
  after: number;
  frame: DemoFrame;
}

export const DEMO_START: DemoFrame = { phase: 'idle', revealed: 0 };

const REVEAL_TICK_MS = 100;

// One cycle from DEMO_START, ending with the return to it. The reveal ticks every 100 ms from the
// start of listening: its first tick shows nothing yet, each later one a character more, and the
// tick after the last character ends it.
export function searchDemoCycle(characters: number): DemoStep[] {
  const steps: DemoStep[] = [{ after: 1000, frame: { phase: 'listening', revealed: 0 } }];
  for (let tick = 1; tick <= characters + 2; tick++)
    steps.push({ after: REVEAL_TICK_MS, frame: { phase: 'listening', revealed: Math.min(tick - 1, characters) } });
  steps.push({ after: 600, frame: { phase: 'processing', revealed: characters } });
  steps.push({ after: 600, frame: { phase: 'result', revealed: characters } });
  steps.push({ after: 8000, frame: DEMO_START });
  return steps;
}

// The revealed characters split into the command word and the query.
export function revealedParts(command: string, query: string, revealed: number) {
  const commandCharacters = Array.from(command);
  const queryCharacters = Array.from(query);
  const inCommand = Math.min(revealed, commandCharacters.length);
  return {
    command: commandCharacters.slice(0, inCommand).join(''),
    query: queryCharacters.slice(0, revealed - inCommand).join(''),
  };
}
