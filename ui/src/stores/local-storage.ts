import { type PersistStorage, type StorageValue } from 'zustand/middleware';

// The web view's local storage as the stores persist into it: one JSON item {"state", "version"}
// per store. An item that cannot be used (not JSON, or a state that is not an object) is an error
// of the load; an item of a version the store does not read reads as missing.
export function persistStorage<S>(
  storage: Storage,
  accepts: (version: unknown) => boolean = () => true,
): PersistStorage<S> {
  return {
    getItem(name): StorageValue<S> | null {
      const text = storage.getItem(name);
      if (text === null) return null;
      const item: unknown = JSON.parse(text);
      if (!isObject(item) || !isObject(item.state)) throw new Error(`unusable stored item ${name}`);
      if (!accepts(item.version)) return null;
      return item as unknown as StorageValue<S>;
    },
    setItem: (name, value) => storage.setItem(name, JSON.stringify(value)),
    removeItem: (name) => storage.removeItem(name),
  };
}

export function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

// Storage that lives as long as the page: what the stores use when local storage is refused.
export class MemoryStorage implements Storage {
  private readonly items = new Map<string, string>();
  get length() {
    return this.items.size;
  }
  clear() {
    this.items.clear();
  }
  getItem(key: string) {
    return this.items.get(key) ?? null;
  }
  key(index: number) {
    return [...this.items.keys()][index] ?? null;
  }
  removeItem(key: string) {
    this.items.delete(key);
  }
  setItem(key: string, value: string) {
    this.items.set(key, String(value));
  }
}

// The page's local storage, or storage in memory when the page may not use it.
export function pageLocalStorage(): Storage {
  try {
    const storage = globalThis.window?.localStorage;
    if (storage) return storage;
  } catch {
    // A page without storage access: memory only.
  }
  return new MemoryStorage();
}
