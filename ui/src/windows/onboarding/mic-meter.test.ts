import { describe, expect, it } from 'vitest';

import { isHeard, levelTarget, meterFrame, METER_BARS } from './mic-meter';

describe('microphone level', () => {
  it.each([
    [0, 0, false],
    [0.01, 8, false],
    [0.0101, 8.08, true],
    [0.0125, 10, true],
    [0.125, 100, true],
    [0.9, 100, true],
  ])('level %f: target %f, heard %s', (level, target, heard) => {
    expect(levelTarget(level)).toBeCloseTo(target, 9);
    expect(isHeard(level)).toBe(heard);
  });
});

describe('meter frame', () => {
  const fixed = (value: number) => () => value;

  it('moves the smoothed level 30 % of the way to the target per frame', () => {
    expect(meterFrame(0, 100, 0, fixed(0.5)).smoothed).toBeCloseTo(30);
    expect(meterFrame(30, 100, 0, fixed(0.5)).smoothed).toBeCloseTo(51);
    expect(meterFrame(50, 0, 0, fixed(0.5)).smoothed).toBeCloseTo(35);
  });

  // At time 0 the bar shapes before jitter are (sin(0.4z) + 1) / 2 + 0.3 sin(1.5z): bar 0 → 0.5,
  // bar 5 → 1.236 (capped at 1.2), bar 11 → -0.189 (raised to 0.2).
  it.each([
    // steady level (smoothed = target), random → heights of bars 0, 5, 11 in percent
    ['half level, no jitter', 50, 0.5, [25, 60, 10]],
    ['half level, lowest jitter', 50, 0, [17.5, 54.3, 10]],
    ['full level: the 100 % cap', 100, 0.5, [50, 100, 20]],
    ['low level: the 8 % floor', 20, 0.5, [10, 24, 8]],
    ['silence', 0, 0.999999, [8, 8, 8]],
  ])('%s', (_name, level, random, expected) => {
    const { heights } = meterFrame(level, level, 0, fixed(random));
    expect(heights).toHaveLength(METER_BARS);
    [0, 5, 11].forEach((bar, i) => expect(heights[bar]).toBeCloseTo(expected[i]!, 1));
  });

  it('moves the wave with time', () => {
    // 200·π ms later the phase is π: bar 0's wave is sin(-π) = 0 again, its ripple sin(2.3π)·0.3.
    const { heights } = meterFrame(50, 50, 200 * Math.PI, fixed(0.5));
    expect(heights[0]).toBeCloseTo(50 * (0.5 + 0.3 * Math.sin(2.3 * Math.PI)), 6);
  });
});
