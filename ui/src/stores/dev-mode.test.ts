import { describe, expect, it } from 'vitest';

import { UNLOCK_SEQUENCE, useDevMode } from './dev-mode';

const type = (codes: readonly string[]) => {
  useDevMode.setState({ isDevMode: false, keySequence: [] });
  const unlockedAt = codes.map((code) => useDevMode.getState().addKey(code)).indexOf(true);
  return { unlockedAt, ...useDevMode.getState() };
};

describe('unlock sequence', () => {
  const full = [...UNLOCK_SEQUENCE];

  it.each([
    ['the whole sequence unlocks on its last key', full, 9, true, []],
    ['a partial match is kept', full.slice(0, 4), -1, false, full.slice(0, 4)],
    ['a wrong key voids the attempt and does not begin a new one', ['Numpad7', 'Numpad7'], -1, false, []],
    ['continuing after a wrong key in the middle does not unlock', [...full.slice(0, 5), 'KeyA', ...full.slice(5)], -1, false, []],
    ['the main row digits are not the keypad ones', ['Digit7', ...full.slice(1)], -1, false, []],
    ['after a void attempt the whole sequence still unlocks', ['KeyX', ...full], 10, true, []],
  ])('%s', (_name, codes, unlockedAt, isDevMode, keySequence) => {
    expect(type(codes)).toMatchObject({ unlockedAt, isDevMode, keySequence });
  });

  it('ignores keys while developer mode is on', () => {
    useDevMode.setState({ isDevMode: true, keySequence: [] });
    expect(useDevMode.getState().addKey('Numpad7')).toBe(false);
    expect(useDevMode.getState().keySequence).toEqual([]);
  });
});
