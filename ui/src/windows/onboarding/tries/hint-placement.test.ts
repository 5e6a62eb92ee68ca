import { describe, expect, it } from 'vitest';

import { hintLabelWidth, placeHint } from './hint-placement';

describe('pointer hint placement', () => {
  it.each([
    // marker, label width, box client width → placement
    ['room to the right', { left: 100, top: 30, height: 20 }, 120, 400, { left: 150, top: 60, overflow: false }],
    ['exactly fits (width + 20)', { left: 250, top: 30, height: 20 }, 120, 400, { left: 300, top: 60, overflow: false }],
    ['one pixel too wide', { left: 251, top: 30, height: 20 }, 120, 400, { left: 25, top: 90, overflow: true }],
    ['text ending far right on a later line', { left: 380, top: 88, height: 24 }, 100, 400, { left: 25, top: 152, overflow: true }],
  ])('%s', (_name, marker, labelWidth, clientWidth, placement) => {
    expect(placeHint(marker, labelWidth, clientWidth)).toEqual(placement);
  });

  it.each([
    [86.5, 126.5],
    [null, 120],
  ])('label measured as %s is %f wide', (measured, width) => {
    expect(hintLabelWidth(measured)).toBe(width);
  });
});
