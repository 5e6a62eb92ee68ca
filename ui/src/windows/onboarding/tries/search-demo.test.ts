import { describe, expect, it } from 'vitest';

import { DEMO_START, revealedParts, searchDemoCycle } from './search-demo';

describe('search demo', () => {
  it.each([0, 1, 55])('one cycle of %i characters lasts 1,000 + (n + 2)·100 + 600 + 600 + 8,000 ms', (characters) => {
    const cycle = searchDemoCycle(characters);
    expect(cycle.reduce((total, step) => total + step.after, 0)).toBe(1000 + (characters + 2) * 100 + 600 + 600 + 8000);
    expect(cycle.at(-1)!.frame).toEqual(DEMO_START);
  });

  it('listens while the characters appear one per tick, then thinks, then answers', () => {
    const cycle = searchDemoCycle(3);
    expect(cycle.map(({ after, frame }) => [after, frame.phase, frame.revealed])).toEqual([
      [1000, 'listening', 0],
      [100, 'listening', 0],
      [100, 'listening', 1],
      [100, 'listening', 2],
      [100, 'listening', 3],
      [100, 'listening', 3],
      [600, 'processing', 3],
      [600, 'result', 3],
      [8000, 'idle', 0],
    ]);
  });

  it.each([
    [0, '', ''],
    [4, 'Sear', ''],
    [11, 'Search for ', ''],
    [14, 'Search for ', 'wha'],
    [99, 'Search for ', 'what?'],
  ])('%i characters revealed: command %j, query %j', (revealed, command, query) => {
    expect(revealedParts('Search for ', 'what?', revealed)).toEqual({ command, query });
  });

  it('counts characters, not UTF-16 units', () => {
    expect(revealedParts('搜索', '🌍天气', 3)).toEqual({ command: '搜索', query: '🌍' });
  });
});
