import { describe, expect, it } from 'vitest';

import type { HotwordItem } from '../../bridge/commands';
import { decideAdd, decideEdit, exportContent, parseImportedTerms, positionOf, putBack } from './hotword-rules';

const item = (id: string, word: string): HotwordItem => ({ id, word, createTime: '2026-03-14 09:30:00' });
const LIST = [item('1', 'Qornet'), item('2', 'Tovi'), item('3', 'ASR')];
const FIFTY = 'x'.repeat(50);
const FIFTY_ONE = 'x'.repeat(51);
// 48 letters and one emoji: 49 characters to the eye, 50 UTF-16 code units.
const SURROGATE_50 = 'y'.repeat(48) + '😀';
const SURROGATE_51 = 'y'.repeat(49) + '😀';

describe('import parsing', () => {
  it('keeps trimmed terms of 1 to 50 code units, once each, in file order', () => {
    const file = ['\uFEFFA', '  B  ', '', 'A', FIFTY, FIFTY_ONE, SURROGATE_50, SURROGATE_51, ' \t ', 'a'].join('\r\n');
    expect(parseImportedTerms(file)).toEqual(['A', 'B', FIFTY, SURROGATE_50, 'a']);
  });

  it.each([
    ['only blank lines', '\n  \r\n\t\n'],
    ['an empty file', ''],
    ['only a byte-order mark', '\uFEFF'],
  ])('%s gives nothing', (_name, file) => {
    expect(parseImportedTerms(file)).toEqual([]);
  });
});

describe('export content', () => {
  it.each([
    ['three terms', LIST, 'Qornet\nTovi\nASR'],
    ['one term', [item('9', '词')], '词'],
  ])('%s: one per line, nothing after the last', (_name, list, content) => {
    expect(exportContent(list)).toBe(content);
  });
});

describe('adding a term', () => {
  it.each([
    ['blank', '   ', { kind: 'empty' }],
    ['51 characters', FIFTY_ONE, { kind: 'too-long' }],
    ['51 code units with a surrogate pair', SURROGATE_51, { kind: 'too-long' }],
    ['exactly 50 characters', FIFTY, { kind: 'add', word: FIFTY }],
    ['a listed term with blanks around it', '  Tovi ', { kind: 'duplicate', item: LIST[1] }],
    ['a listed term in another case', 'tovi', { kind: 'add', word: 'tovi' }],
    ['a listed term in full width', 'ＡＳＲ', { kind: 'add', word: 'ＡＳＲ' }],
  ])('%s', (_name, text, decision) => {
    expect(decideAdd(text, LIST)).toEqual(decision);
  });
});

describe('editing a term', () => {
  it.each([
    ['a term no longer listed', '7', 'New', { kind: 'gone' }],
    ['to blank', '2', '  ', { kind: 'delete', item: LIST[1] }],
    ['to 51 characters', '2', FIFTY_ONE, { kind: 'too-long' }],
    ['to the same text with blanks', '2', ' Tovi ', { kind: 'unchanged' }],
    ["to another term's text", '2', 'ASR', { kind: 'unchanged' }],
    ['to a new text, trimmed', '2', ' Tovi Pro ', { kind: 'update', item: LIST[1], word: 'Tovi Pro' }],
  ])('%s', (_name, id, text, decision) => {
    expect(decideEdit(id, text, LIST)).toEqual(decision);
  });
});

describe('putting back a term whose delete failed', () => {
  const added = item('9', 'Added');

  it.each([
    ['nothing else changed', LIST, '2', (list: HotwordItem[]) => list, ['Qornet', 'Tovi', 'ASR']],
    ['a term added at the top meanwhile', LIST, '2', (list: HotwordItem[]) => [added, ...list], ['Added', 'Qornet', 'Tovi', 'ASR']],
    ['the last term, with one imported after it', LIST, '3', (list: HotwordItem[]) => [...list, added], ['Qornet', 'Tovi', 'Added', 'ASR']],
    ['its follower deleted too', LIST, '2', (list: HotwordItem[]) => list.filter((x) => x.id !== '3'), ['Qornet', 'Tovi']],
  ])('%s', (_name, before, id, meanwhile, words) => {
    const removed = before.find((x) => x.id === id)!;
    const position = positionOf(before, id)!;
    const after = meanwhile(before.filter((x) => x.id !== id));
    expect(putBack(after, removed, position).map((x) => x.word)).toEqual(words);
  });
});
