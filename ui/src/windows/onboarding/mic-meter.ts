// The microphone step's level meter: the core's level turned into a target, and twenty bar heights
// recomputed on every display frame so that the meter moves even while no level arrives.

export const METER_BARS = 20;
// Percent of the meter's height each bar shows before the test starts.
export const RESTING_HEIGHT = 10;

// The core's level is min(rms × 5, 1): the target reaches 100 at an RMS of 0.025.
export const levelTarget = (level: number) => Math.min(100, level * 800);
// Above an RMS of 0.002 someone is talking, not just a quiet room.
export const isHeard = (level: number) => level > 0.01;

export const restingHeights = () => Array.from({ length: METER_BARS }, () => RESTING_HEIGHT);

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

export interface MeterFrame {
  smoothed: number;
  heights: number[];
}

// One display frame. `random` is uniform in [0, 1); `nowMs` any steadily rising time in ms.
export function meterFrame(smoothed: number, target: number, nowMs: number, random: () => number): MeterFrame {
  const next = smoothed + (target - smoothed) * 0.3;
  const phase = nowMs / 200;
  const heights = Array.from({ length: METER_BARS }, (_, bar) => {
    const wave = Math.sin(bar * 0.4 - phase);
    const ripple = Math.sin(bar * 1.5 + phase * 2.3) * 0.3;
    const jitter = (random() - 0.5) * 0.3;
    const shape = clamp((wave + 1) / 2 + ripple + jitter, 0.2, 1.2);
    return clamp(next * shape, 8, 100);
  });
  return { smoothed: next, heights };
}
