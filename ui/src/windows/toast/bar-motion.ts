// The level bars' motion: targets from the microphone level, then a damped spring per display frame.

export const MIN_BAR_PX = 4;
export const MAX_BAR_PX = 18;
export const REST_BAR_PX = 6;

export interface Bar {
  height: number;
  target: number;
  velocity: number;
}

const clamp = (value: number) => Math.min(MAX_BAR_PX, Math.max(MIN_BAR_PX, value));

// Every time a group is shown it starts from rest.
export const restingBars = (count: number): Bar[] =>
  Array.from({ length: count }, () => ({ height: REST_BAR_PX, target: REST_BAR_PX, velocity: 0 }));

// A slow wave across the bars plus a little noise keeps the meter alive while the level holds still.
// `random` is uniform in [0, 1).
export function levelTargets(level: number, count: number, phase: number, nowMs: number, random: () => number): number[] {
  const base = REST_BAR_PX + level * 12;
  return Array.from({ length: count }, (_, i) => {
    const wobble = 0.2 * Math.sin(nowMs / 200 + i * phase);
    const jitter = random() * 4 - 2;
    return clamp(base * (0.8 + wobble) + jitter);
  });
}

// One display frame. The velocity stays unclamped so a bar pressed against an end comes back smoothly.
export function springStep(bar: Bar): void {
  const pull = (bar.target - bar.height) * 0.15;
  bar.velocity = (bar.velocity + pull) * 0.8;
  bar.height = clamp(bar.height + bar.velocity);
}

export const barOpacity = (height: number) => 0.5 + (height / MAX_BAR_PX) * 0.5;
