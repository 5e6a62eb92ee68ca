import { loadStore } from '../bridge/plugins/store';

// The key-value file that outlives the web view's storage: the credential backup, the onboarding
// flag and the analytics terminal id.
export const SETTINGS_FILE = 'settings.json';

export interface SettingsFile {
  get<T>(key: string): Promise<T | undefined>;
  set(key: string, value: unknown): Promise<void>;
  save(): Promise<void>;
}

export type OpenSettingsFile = () => Promise<SettingsFile>;

export const openSettingsFile: OpenSettingsFile = () => loadStore(SETTINGS_FILE);
