import { HISTORY_STORAGE_KEY } from './history-store';
import { SETTINGS_STORAGE_KEY } from './settings-store';

interface Reloadable {
  reload(): Promise<void>;
}

// Another window wrote a store: this page loads it again. The writing page gets no notification,
// and a reload writes nothing, so pages never wake each other in a loop.
export function installStorageSync(
  target: Pick<Window, 'addEventListener' | 'removeEventListener'>,
  stores: { settings: Reloadable; history: Reloadable },
): () => void {
  const onStorage = (event: StorageEvent) => {
    if (event.key === SETTINGS_STORAGE_KEY) {
      console.log('[SettingsStore] Storage changed in another window, rehydrating...');
      void stores.settings.reload();
    } else if (event.key === HISTORY_STORAGE_KEY) {
      console.log('[HistoryStore] Storage changed in another window, rehydrating...');
      void stores.history.reload();
    }
  };
  target.addEventListener('storage', onStorage);
  return () => target.removeEventListener('storage', onStorage);
}
