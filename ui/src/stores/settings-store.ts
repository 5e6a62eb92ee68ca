import { create, type Mutate, type StoreApi, type UseBoundStore } from 'zustand';
import { persist } from 'zustand/middleware';

import type { PolishModeOption, UserInfo } from '../bridge/commands';
import { siteUrl } from '../config/site-url';
import { isObject, pageLocalStorage, persistStorage } from './local-storage';
import { openSettingsFile, type OpenSettingsFile, type SettingsFile } from './settings-file';

export const SETTINGS_STORAGE_KEY = 'tovi-settings-storage';
export const SETTINGS_VERSION = 2;

export interface Hotkey {
  key: string;
  modifiers: string[];
}

export interface AudioSettings {
  inputDevice: string | null;
  sampleRate: number;
  channels: number;
  opusBitrate: number;
  muteOtherAudio: boolean;
}

export interface ServerSettings {
  apiUrl: string;
  apiKey: string | null;
  sid: string | null;
  uid: string | null;
}

// The user as the user-info command answers it.
export type { UserInfo };

export interface PendingTicket {
  ticketId: string;
  ticketSecret: string;
  source: string;
}

export interface ToviSettingCache {
  polishMode: string;
  polishModeOptions: PolishModeOption[];
  hotwordCount: number;
  enableSearch: boolean;
  cachedAt: number;
}

export interface TipRecord {
  shownDates: string[];
  interacted: boolean;
}

export interface FeatureTipTracking {
  tips: Record<string, TipRecord>;
}

export interface SettingsFields {
  hotkey: Hotkey;
  audio: AudioSettings;
  server: ServerSettings;
  language: string;
  autoStart: boolean;
  minimizeToTray: boolean;
  onboardingCompleted: boolean;
  user: UserInfo | null;
  pendingTicket: PendingTicket | null;
  toviSettingCache: ToviSettingCache;
  featureTipTracking: FeatureTipTracking;
}

export interface SettingsActions {
  setHotkey(hotkey: Hotkey): void;
  setAudioSettings(audio: Partial<AudioSettings>): void;
  setServerSettings(server: Partial<ServerSettings>): void;
  setLanguage(language: string): void;
  setAutoStart(enabled: boolean): void;
  setOnboardingCompleted(completed: boolean): void;
  setUser(user: UserInfo | null): void;
  setPendingTicket(ticket: PendingTicket | null): void;
  setToviSettingCache(cache: Partial<ToviSettingCache>): void;
  markTipShown(tipType: string): void;
  markTipInteracted(tipType: string): void;
  setFeatureTipTracking(tracking: FeatureTipTracking): void;
}

export type SettingsState = SettingsFields & SettingsActions;
export type SettingsStore = UseBoundStore<Mutate<StoreApi<SettingsState>, [['zustand/persist', unknown]]>>;

// What the store reads from the page it runs in; tests hand in their own.
export interface SettingsEnvironment {
  storage: Storage;
  openFile: OpenSettingsFile;
  userAgent: string;
  browserLanguage: string;
  now: () => Date;
}

export function pageEnvironment(): SettingsEnvironment {
  const navigator = globalThis.navigator;
  return {
    storage: pageLocalStorage(),
    openFile: openSettingsFile,
    userAgent: navigator?.userAgent ?? '',
    browserLanguage: navigator?.language ?? '',
    now: () => new Date(),
  };
}

export function defaultSettings(env: Pick<SettingsEnvironment, 'userAgent' | 'browserLanguage'>): SettingsFields {
  return {
    hotkey: { key: /mac/i.test(env.userAgent) ? 'Globe' : 'Right Alt', modifiers: [] },
    audio: { inputDevice: null, sampleRate: 16000, channels: 1, opusBitrate: 32000, muteOtherAudio: false },
    server: { apiUrl: siteUrl(), apiKey: null, sid: null, uid: null },
    language: env.browserLanguage.startsWith('zh') ? 'zh-CN' : 'en',
    autoStart: true,
    minimizeToTray: true,
    onboardingCompleted: false,
    user: null,
    pendingTicket: null,
    toviSettingCache: { polishMode: 'standard', polishModeOptions: [], hotwordCount: 0, enableSearch: true, cachedAt: 0 },
    featureTipTracking: { tips: {} },
  };
}

// The stored form: exactly these members, in this order; of `server` only the credentials.
export function persistedSettings(state: SettingsFields) {
  return {
    hotkey: state.hotkey,
    audio: state.audio,
    server: { apiKey: state.server.apiKey, sid: state.server.sid, uid: state.server.uid },
    language: state.language,
    autoStart: state.autoStart,
    minimizeToTray: state.minimizeToTray,
    onboardingCompleted: state.onboardingCompleted,
    user: state.user,
    pendingTicket: state.pendingTicket,
    toviSettingCache: state.toviSettingCache,
    featureTipTracking: state.featureTipTracking,
  };
}

// Older items kept a mute setting the core did not apply; it starts over as off.
export function migrateSettings(stored: unknown, version: number): unknown {
  if (version < 2 && isObject(stored) && isObject(stored.audio)) {
    return { ...stored, audio: { ...stored.audio, muteOtherAudio: false } };
  }
  return stored;
}

const has = (object: Record<string, unknown>, member: string) => Object.hasOwn(object, member);
const orCurrent = <T>(value: unknown, current: T): T => (value === null || value === undefined ? current : (value as T));

// The stored state laid over the current one, field by field; `apiUrl` is always the built-in one.
export function mergeSettings(stored: unknown, current: SettingsState): SettingsState {
  if (!isObject(stored)) return current;
  const storedServer = isObject(stored.server) ? stored.server : {};
  const credential = (member: 'apiKey' | 'sid' | 'uid') =>
    has(storedServer, member) ? (storedServer[member] as string | null) : current.server[member];
  return {
    ...current,
    hotkey: orCurrent(stored.hotkey, current.hotkey),
    audio: isObject(stored.audio) ? { ...current.audio, ...(stored.audio as Partial<AudioSettings>) } : current.audio,
    language: typeof stored.language === 'string' && stored.language !== '' ? stored.language : current.language,
    autoStart: orCurrent(stored.autoStart, current.autoStart),
    minimizeToTray: orCurrent(stored.minimizeToTray, current.minimizeToTray),
    onboardingCompleted: orCurrent(stored.onboardingCompleted, current.onboardingCompleted),
    user: has(stored, 'user') ? (stored.user as UserInfo | null) : current.user,
    pendingTicket: has(stored, 'pendingTicket') ? (stored.pendingTicket as PendingTicket | null) : current.pendingTicket,
    toviSettingCache: orCurrent(stored.toviSettingCache, current.toviSettingCache),
    featureTipTracking: orCurrent(stored.featureTipTracking, current.featureTipTracking),
    server: { ...current.server, apiKey: credential('apiKey'), sid: credential('sid'), uid: credential('uid') },
  };
}

// The first ten characters of the ISO form: the UTC calendar date.
export const utcDate = (now: Date) => now.toISOString().slice(0, 10);

const nonEmpty = (value: unknown): value is string => typeof value === 'string' && value !== '';

async function writeCredentialBackup(file: SettingsFile, apiKey: string | null, uid: string | null) {
  await file.set('auth_sid', apiKey ?? null);
  await file.set('auth_uid', uid ?? null);
  await file.save();
}

export interface SettingsStoreHandle {
  store: SettingsStore;
  // Loads the stored item again, as at page start.
  reload(): Promise<void>;
  // Writes null credentials to the backup and waits for it (a failure is logged). A caller that
  // clears the session does this first, so that no window's reload brings it back from the file.
  clearCredentialBackup(): Promise<void>;
  // Clears the credentials, the user and a sign-in under way (the backup follows unwaited).
  forgetSession(): void;
  // Both, the backup first.
  clearCredentials(): Promise<void>;
}

export function createSettingsStore(env: SettingsEnvironment): SettingsStoreHandle {
  const backup = (apiKey: string | null, uid: string | null) =>
    env
      .openFile()
      .then((file) => writeCredentialBackup(file, apiKey, uid))
      .catch((error: unknown) => console.error('[AuthBackup] Failed to backup:', error));

  async function restoreFromBackup() {
    try {
      const file = await env.openFile();
      const sid = await file.get<string | null>('auth_sid');
      const uid = await file.get<string | null>('auth_uid');
      if (!nonEmpty(sid) || !nonEmpty(uid)) return;
      console.log('[AuthBackup] Restoring credentials from file backup');
      store.getState().setServerSettings({ apiKey: sid, sid, uid });
    } catch (error) {
      console.error('[AuthBackup] Failed to restore:', error);
    }
  }

  const tipEntry = (state: SettingsFields, tipType: string): TipRecord =>
    state.featureTipTracking.tips[tipType] ?? { shownDates: [], interacted: false };
  const withTip = (state: SettingsFields, tipType: string, tip: TipRecord) => ({
    featureTipTracking: { ...state.featureTipTracking, tips: { ...state.featureTipTracking.tips, [tipType]: tip } },
  });

  const store: SettingsStore = create<SettingsState>()(
    persist(
      (set, get) => ({
        ...defaultSettings(env),
        setHotkey: (hotkey) => set({ hotkey }),
        setAudioSettings: (audio) => set((state) => ({ audio: { ...state.audio, ...audio } })),
        setServerSettings: (server) => {
          set((state) => ({ server: { ...state.server, ...server } }));
          const merged = get().server;
          // Not waited for: a writer that must not race another window's reload waits itself.
          void backup(merged.apiKey, merged.uid);
        },
        setLanguage: (language) => set({ language }),
        setAutoStart: (autoStart) => set({ autoStart }),
        setOnboardingCompleted: (onboardingCompleted) => set({ onboardingCompleted }),
        setUser: (user) => set({ user }),
        setPendingTicket: (pendingTicket) => set({ pendingTicket }),
        setToviSettingCache: (cache) =>
          set((state) => ({ toviSettingCache: { ...state.toviSettingCache, ...cache, cachedAt: env.now().getTime() } })),
        markTipShown: (tipType) =>
          set((state) => {
            const tip = tipEntry(state, tipType);
            const today = utcDate(env.now());
            if (tip.shownDates.includes(today)) return {};
            return withTip(state, tipType, { ...tip, shownDates: [...tip.shownDates, today] });
          }),
        markTipInteracted: (tipType) =>
          set((state) => withTip(state, tipType, { ...tipEntry(state, tipType), interacted: true })),
        setFeatureTipTracking: (featureTipTracking) => set({ featureTipTracking }),
      }),
      {
        name: SETTINGS_STORAGE_KEY,
        version: SETTINGS_VERSION,
        storage: persistStorage(env.storage),
        partialize: persistedSettings,
        migrate: migrateSettings,
        merge: mergeSettings,
        onRehydrateStorage: () => (state) => {
          console.log('[SettingsStore] Rehydration complete, onboardingCompleted:', state?.onboardingCompleted);
          if (state && !state.server.apiKey) void restoreFromBackup();
        },
      },
    ),
  );

  const clearCredentialBackup = () => backup(null, null);
  const forgetSession = () => {
    store.getState().setServerSettings({ apiKey: null, sid: null, uid: null });
    store.setState({ user: null, pendingTicket: null });
  };

  return {
    store,
    reload: async () => {
      await store.persist.rehydrate();
    },
    clearCredentialBackup,
    forgetSession,
    clearCredentials: async () => {
      await clearCredentialBackup();
      forgetSession();
    },
  };
}
