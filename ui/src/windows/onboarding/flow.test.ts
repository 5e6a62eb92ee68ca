import { describe, expect, it } from 'vitest';

import { backOffered, phaseOf, progressPercent, zoomFor } from './flow';

describe('onboarding steps', () => {
  it.each([
    [1, 'signup', 11.1, false],
    [2, 'permissions', 22.2, false],
    [3, 'settings', 33.3, true],
    [4, 'settings', 44.4, true],
    [5, 'try', 55.6, true],
    [8, 'try', 88.9, true],
    [9, 'try', 100, true],
  ])('step %i: phase %s, progress %f %%, back offered: %s', (step, phase, percent, back) => {
    expect(phaseOf(step)).toBe(phase);
    expect(progressPercent(step)).toBeCloseTo(percent, 1);
    expect(backOffered(step)).toBe(back);
  });

  it('never fills the progress line beyond its width', () => {
    expect(progressPercent(10)).toBe(100);
  });

  it.each([
    [639, 0.85],
    [640, 1],
    [900, 1],
  ])('an inner height of %i px draws at zoom %f', (height, zoom) => {
    expect(zoomFor(height)).toBe(zoom);
  });
});
