// The page's two stores, created and loaded when the page starts (settings first).
import { createHistoryStore } from './history-store';
import { createSettingsStore, pageEnvironment } from './settings-store';

const environment = pageEnvironment();

export const settings = createSettingsStore(environment);
export const history = createHistoryStore(environment.storage);

export const useSettingsStore = settings.store;
export const useHistoryStore = history.store;

export { installStorageSync } from './storage-sync';
export { openSettingsFile, type SettingsFile } from './settings-file';
export type * from './settings-store';
export type { HistoryRecord, HistoryState } from './history-store';
