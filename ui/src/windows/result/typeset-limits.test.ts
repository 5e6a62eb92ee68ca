import { describe, expect, test } from 'vitest';

import { CHUNK_CHARS as CHUNK, chunkEnd } from './plain-answer';
import { TYPESET_LIMITS, typesetRefusal } from './typeset-limits';

const list = (depth: number, indent: number) =>
  Array.from({ length: depth }, (_, level) => `${' '.repeat(level * indent)}- item ${level}`).join('\n');

describe('typesetRefusal', () => {
  // The answers that stalled every window when typeset, and ordinary ones that must stay typeset.
  test.each([
    ['2,000 nested quotes', '> '.repeat(2_000) + 'x', 'depth'],
    ['4,000 nested quotes', '> '.repeat(4_000) + 'x', 'depth'],
    ['5,000 nested quotes', '> '.repeat(5_000) + 'x', 'size'],
    ['a 3,000-deep list on one line', '- '.repeat(3_000) + 'x', 'depth'],
    ['a list 30 levels deep by indentation', list(30, 2), 'depth'],
    ['100 kB of plain text', 'lorem ipsum '.repeat(8_600), 'size'],
    ['a 200 kB formula', `$${'x+'.repeat(100_000)}y$`, 'size'],
    ['a 10 kB formula', `$$${'\\frac{a}{b}+'.repeat(800)}$$`, 'formula'],
    ['a formula of 500 characters', `$${'x^2+'.repeat(125)}$`, 'formula'],
    ['formulas of 2,000 characters together', '$\\frac{a}{b}+\\sqrt{x^2}$ '.repeat(87), 'math'],
    ['30 tiny formulas', '$x$ '.repeat(30), 'math'],
    ['a few formulas', '$x^2+y^2=z^2$ and $$\\int_0^1 x\\,dx$$ and $\\ce{H2O}$', null],
    ['a run of emphasis marks', `${'*'.repeat(1_500)}a${'*'.repeat(1_500)}`, 'inline'],
    ['nested emphasis', `${'*a _'.repeat(600)}x${'_ a*'.repeat(600)}`, 'inline'],
    ['an ordinary answer', '# Title\n\nSome **bold**, `code` and [a link](https://example.com).\n\n- a\n  - b\n\n$$E = mc^2$$', null],
    ['a list 8 levels deep', list(8, 2), null],
    ['deep indentation inside a fenced block', '```\n' + ' '.repeat(80) + 'code\n```', null],
    ['an escaped dollar is no formula', `\\$${'x'.repeat(1_500)}\\$`, null],
    ['text at the size limit', 'a'.repeat(TYPESET_LIMITS.chars), null],
  ])('%s', (_, text, refusal) => {
    expect(typesetRefusal(text)).toBe(refusal);
  });
});

describe('chunkEnd', () => {
  test.each([
    ['a short text is one chunk', 'short text', 0, 10],
    ['ends after the last line break of the chunk', 'a'.repeat(CHUNK - 100) + '\n' + 'b'.repeat(CHUNK), 0, CHUNK - 99],
    ['else after the last space', 'a'.repeat(CHUNK - 50) + ' ' + 'b'.repeat(CHUNK), 0, CHUNK - 49],
    ['a break early in the chunk is not taken', 'a\n' + 'b'.repeat(3 * CHUNK), 0, CHUNK],
    ['never between the halves of a surrogate pair', 'a'.repeat(CHUNK - 1) + '😀' + 'b'.repeat(100), 0, CHUNK - 1],
    ['from a later start', 'a'.repeat(10 * CHUNK), CHUNK, 2 * CHUNK],
  ])('%s', (_, text, start, end) => {
    expect(chunkEnd(text, start)).toBe(end);
  });
});
