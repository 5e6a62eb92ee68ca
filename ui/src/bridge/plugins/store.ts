import { invoke, pluginCommand } from '../core';

const storeCommand = (command: string) => pluginCommand('store', command);

// A key-value file of the store plugin ("settings.json"), shared by every window: a set is seen by
// the other windows at once and reaches the disk on save.
export class KeyValueStore {
  constructor(readonly rid: number) {}

  // undefined when the key is absent.
  async get<T>(key: string): Promise<T | undefined> {
    const [value, exists] = await invoke<[T, boolean]>(storeCommand('get'), { rid: this.rid, key });
    return exists ? value : undefined;
  }

  async set(key: string, value: unknown): Promise<void> {
    await invoke(storeCommand('set'), { rid: this.rid, key, value });
  }

  async delete(key: string): Promise<boolean> {
    return invoke<boolean>(storeCommand('delete'), { rid: this.rid, key });
  }

  async keys(): Promise<string[]> {
    return invoke<string[]>(storeCommand('keys'), { rid: this.rid });
  }

  async clear(): Promise<void> {
    await invoke(storeCommand('clear'), { rid: this.rid });
  }

  async save(): Promise<void> {
    await invoke(storeCommand('save'), { rid: this.rid });
  }
}

export async function loadStore(path: string): Promise<KeyValueStore> {
  return new KeyValueStore(await invoke<number>(storeCommand('load'), { path }));
}
