import { describe, expect, it } from 'vitest';

import { barOpacity, levelTargets, restingBars, springStep, type Bar } from './bar-motion';
import { countdownText } from './countdown';

const fixed = (value: number) => () => value;

describe('level targets', () => {
  it.each([
    // level, time (ms), random → targets: base × (0.8 + 0.2 sin(now/200 + i·phase)) + jitter, within 4..18
    ['silence, no jitter', 0, 0, 0.5, [4.8, 5.66, 6.0, 5.61, 4.73]],
    ['silence, lowest jitter', 0, 0, 0, [4, 4, 4, 4, 4]],
    ['full level, highest jitter', 1, 0, 0.999999, [16.4, 18, 18, 18, 16.19]],
    ['full level, lowest jitter, wave at its trough', 1, 200 * (1.5 * Math.PI), 0, [8.8, 9.89, 12.5, 15.05, 16.0]],
  ])('%s', (_name, level, now, random, expected) => {
    const targets = levelTargets(level, 5, 0.8, now, fixed(random));
    targets.forEach((target, i) => expect(target).toBeCloseTo(expected[i]!, 1));
  });

  it('keeps every target inside 4..18 px for any level the core might send', () => {
    for (const level of [-1, 0, 0.5, 1, 3])
      for (const random of [0, 0.5, 0.999])
        for (const target of levelTargets(level, 9, 0.6, 12345, fixed(random))) {
          expect(target).toBeGreaterThanOrEqual(4);
          expect(target).toBeLessThanOrEqual(18);
        }
  });
});

describe('bar spring', () => {
  it('moves a bar from rest toward its target and settles there', () => {
    const [bar] = restingBars(1) as [Bar];
    bar.target = 16;
    springStep(bar);
    expect(bar.velocity).toBeCloseTo((0 + (16 - 6) * 0.15) * 0.8);
    expect(bar.height).toBeCloseTo(6 + bar.velocity);
    for (let frame = 0; frame < 200; frame++) springStep(bar);
    expect(bar.height).toBeCloseTo(16, 3);
  });

  it('clamps the height but keeps the velocity', () => {
    const bar: Bar = { height: 17.9, target: 18, velocity: 5 };
    springStep(bar);
    expect(bar.height).toBe(18);
    expect(bar.velocity).toBeCloseTo((5 + 0.015) * 0.8);
  });

  it.each([
    [4, 0.5 + 4 / 36],
    [18, 1],
  ])('a %s px bar has opacity %s', (height, opacity) => {
    expect(barOpacity(height)).toBeCloseTo(opacity);
  });
});

describe('countdown', () => {
  it.each([
    ['recording-handsfree', 0, null],
    ['recording-handsfree', 299, null],
    ['recording-handsfree', 300, '01:00'],
    ['recording-handsfree', 301, '00:59'],
    ['recording-handsfree', 350, '00:10'],
    ['recording-handsfree', 360, '00:00'],
    ['recording-handsfree', 420, '00:00'],
    ['recording', 330, null],
  ])('%s at %s s: %s', (status, duration, text) => {
    expect(countdownText(status, duration)).toBe(text);
  });
});
