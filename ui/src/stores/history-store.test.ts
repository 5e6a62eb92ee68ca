import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { HISTORY_STORAGE_KEY, createHistoryStore, newRecordId } from './history-store';
import { MemoryStorage } from './local-storage';
import { SETTINGS_STORAGE_KEY } from './settings-store';
import { installStorageSync } from './storage-sync';

const record = (text: string) => ({ text, timestamp: 1, action: 'pasted' as const });

function start(item?: unknown) {
  const storage = new MemoryStorage();
  if (item !== undefined) storage.setItem(HISTORY_STORAGE_KEY, JSON.stringify(item));
  return { ...createHistoryStore(storage), storage };
}

beforeEach(() => {
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe('history store', () => {
  it('keeps the newest 100, newest first', () => {
    const { store, storage } = start();
    for (let n = 1; n <= 101; n++) store.getState().addRecord(record(`r${n}`));
    const texts = store.getState().records.map((r) => r.text);
    expect(texts).toHaveLength(100);
    expect(texts[0]).toBe('r101');
    expect(texts.at(-1)).toBe('r2');
    expect(JSON.parse(storage.getItem(HISTORY_STORAGE_KEY)!)).toMatchObject({ version: 1, state: { maxRecords: 100 } });
  });

  it('gives each record an id of the time and up to nine base-36 characters', () => {
    expect(newRecordId(1700000000000, 0.5)).toBe('1700000000000-i');
    expect(newRecordId(1, 0.123456789)).toMatch(/^1-[0-9a-z]{9}$/);
    const { store } = start();
    store.getState().addRecord(record('a'));
    expect(store.getState().records[0]!.id).toMatch(/^\d+-[0-9a-z]{1,9}$/);
  });

  it('deletes one record and clears all', () => {
    const { store } = start();
    store.getState().addRecord(record('a'));
    store.getState().addRecord(record('b'));
    store.getState().deleteRecord(store.getState().records[0]!.id);
    expect(store.getState().records.map((r) => r.text)).toEqual(['a']);
    store.getState().clearHistory();
    expect(store.getState().records).toEqual([]);
  });

  it.each([
    ['version 1 is loaded', { state: { records: [{ ...record('x'), id: '1-a' }], maxRecords: 5 }, version: 1 }, ['x'], 5],
    ['another version is ignored', { state: { records: [{ ...record('x'), id: '1-a' }] }, version: 0 }, [], 100],
    ['a state that is not an object is ignored', { state: [], version: 1 }, [], 100],
  ])('%s', (_name, item, texts, maxRecords) => {
    const { store } = start(item);
    expect(store.getState().records.map((r) => r.text)).toEqual(texts);
    expect(store.getState().maxRecords).toBe(maxRecords);
  });
});

describe('storage sync', () => {
  it('reloads the store another window wrote, and nothing for other keys', () => {
    const listeners: ((event: StorageEvent) => void)[] = [];
    const target = {
      addEventListener: (_type: string, listener: (event: StorageEvent) => void) => listeners.push(listener),
      removeEventListener: () => {},
    } as unknown as Window;
    const settings = { reload: vi.fn(async () => {}) };
    const history = { reload: vi.fn(async () => {}) };
    installStorageSync(target, { settings, history });
    for (const key of [SETTINGS_STORAGE_KEY, 'something-else', HISTORY_STORAGE_KEY, null])
      listeners.forEach((listener) => listener({ key } as StorageEvent));
    expect(settings.reload).toHaveBeenCalledTimes(1);
    expect(history.reload).toHaveBeenCalledTimes(1);
  });
});
