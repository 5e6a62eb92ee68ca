import { create, type Mutate, type StoreApi, type UseBoundStore } from 'zustand';
import { persist } from 'zustand/middleware';

import { isObject, persistStorage } from './local-storage';

export const HISTORY_STORAGE_KEY = 'tovi-history-storage';
export const HISTORY_VERSION = 1;

export interface HistoryRecord {
  id: string;
  text: string;
  polishedText?: string;
  timestamp: number;
  duration?: number;
  action: 'pasted' | 'replaced' | 'popup';
}

export interface HistoryState {
  records: HistoryRecord[];
  maxRecords: number;
  addRecord(record: Omit<HistoryRecord, 'id'>): void;
  deleteRecord(id: string): void;
  clearHistory(): void;
}

export type HistoryStore = UseBoundStore<Mutate<StoreApi<HistoryState>, [['zustand/persist', unknown]]>>;

// "<milliseconds>-<up to nine base-36 characters of a random fraction>".
export function newRecordId(now = Date.now(), random = Math.random()): string {
  return `${now}-${random.toString(36).slice(2, 11)}`;
}

export interface HistoryStoreHandle {
  store: HistoryStore;
  reload(): Promise<void>;
}

export function createHistoryStore(storage: Storage): HistoryStoreHandle {
  const store: HistoryStore = create<HistoryState>()(
    persist(
      (set) => ({
        records: [],
        maxRecords: 100,
        addRecord: (record) =>
          set((state) => ({ records: [{ ...record, id: newRecordId() }, ...state.records].slice(0, state.maxRecords) })),
        deleteRecord: (id) => set((state) => ({ records: state.records.filter((record) => record.id !== id) })),
        clearHistory: () => set({ records: [] }),
      }),
      {
        name: HISTORY_STORAGE_KEY,
        version: HISTORY_VERSION,
        // The list has no migration: an item of another version is left alone.
        storage: persistStorage(storage, (version) => version === HISTORY_VERSION),
        partialize: (state) => ({ records: state.records, maxRecords: state.maxRecords }),
        merge: (stored, current) => {
          if (!isObject(stored)) return current;
          return {
            ...current,
            records: Array.isArray(stored.records) ? (stored.records as HistoryRecord[]) : current.records,
            maxRecords: typeof stored.maxRecords === 'number' ? stored.maxRecords : current.maxRecords,
          };
        },
        onRehydrateStorage: () => (state) => {
          console.log('[HistoryStore] Rehydration complete, records count:', state?.records.length ?? 0);
        },
      },
    ),
  );
  return { store, reload: async () => store.persist.rehydrate() };
}
