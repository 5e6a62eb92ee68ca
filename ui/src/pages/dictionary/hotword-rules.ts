// The dictionary's rules on terms, apart from the page: what a typed term does, what an edit does,
// which lines of a file import, what an export writes, and where a term whose delete failed goes.
import type { HotwordItem } from '../../bridge/commands';

// Counted in UTF-16 code units, as the service counts.
export const MAX_WORD_LENGTH = 50;

const fits = (word: string) => word.length >= 1 && word.length <= MAX_WORD_LENGTH;

export type AddDecision =
  | { kind: 'empty' }
  | { kind: 'too-long' }
  | { kind: 'duplicate'; item: HotwordItem }
  | { kind: 'add'; word: string };

export function decideAdd(text: string, list: readonly HotwordItem[]): AddDecision {
  const word = text.trim();
  if (word === '') return { kind: 'empty' };
  if (!fits(word)) return { kind: 'too-long' };
  const existing = list.find((item) => item.word === word);
  return existing ? { kind: 'duplicate', item: existing } : { kind: 'add', word };
}

export type EditDecision =
  | { kind: 'gone' }
  | { kind: 'delete'; item: HotwordItem }
  | { kind: 'too-long' }
  | { kind: 'unchanged' }
  | { kind: 'update'; item: HotwordItem; word: string };

// Changing a term to another term's text would make two equal terms; the edit just ends.
export function decideEdit(id: string, text: string, list: readonly HotwordItem[]): EditDecision {
  const item = list.find((candidate) => candidate.id === id);
  if (!item) return { kind: 'gone' };
  const word = text.trim();
  if (word === '') return { kind: 'delete', item };
  if (!fits(word)) return { kind: 'too-long' };
  if (word === item.word || list.some((other) => other.id !== id && other.word === word)) return { kind: 'unchanged' };
  return { kind: 'update', item, word };
}

// One term per line: lines are trimmed (so CRLF files read like LF files, and a byte-order mark
// goes too), blank and over-long lines are dropped, and a repeated term counts once, where it
// first appears.
export function parseImportedTerms(text: string): string[] {
  const terms = text
    .split('\n')
    .map((line) => line.trim())
    .filter(fits);
  return [...new Set(terms)];
}

// The shown terms, one per line, with no line end after the last.
export const exportContent = (list: readonly HotwordItem[]): string => list.map((item) => item.word).join('\n');

// Where a term stood before it was removed: before the term that followed it, or at its old index
// when that one is gone too.
export interface ListPosition {
  index: number;
  nextId: string | null;
}

export function positionOf(list: readonly HotwordItem[], id: string): ListPosition | null {
  const index = list.findIndex((item) => item.id === id);
  if (index < 0) return null;
  return { index, nextId: list[index + 1]?.id ?? null };
}

// Puts back only the one term, so that terms added or changed since the removal stay as they are.
export function putBack(list: readonly HotwordItem[], item: HotwordItem, position: ListPosition): HotwordItem[] {
  if (list.some((other) => other.id === item.id)) return [...list];
  const beforeNext = position.nextId === null ? -1 : list.findIndex((other) => other.id === position.nextId);
  const index = beforeNext >= 0 ? beforeNext : position.nextId === null ? list.length : Math.min(position.index, list.length);
  return [...list.slice(0, index), item, ...list.slice(index)];
}
