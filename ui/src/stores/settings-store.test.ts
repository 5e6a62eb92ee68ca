import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { BUILT_SITE_BASE_URL } from '../config/site-url';
import { FakeSettingsFile, settle } from './fake-settings-file';
import { MemoryStorage, pageLocalStorage } from './local-storage';
import {
  SETTINGS_STORAGE_KEY,
  createSettingsStore,
  defaultSettings,
  type SettingsEnvironment,
  type SettingsFields,
} from './settings-store';

const browser = { userAgent: 'Mozilla/5.0 (X11; Linux x86_64)', browserLanguage: 'en-US' };
const defaults = defaultSettings(browser);

function stored(state: Record<string, unknown>, version = 2) {
  return JSON.stringify({ state, version });
}

function start(options: { item?: string; file?: FakeSettingsFile; now?: () => Date } = {}) {
  const storage = new MemoryStorage();
  if (options.item !== undefined) storage.setItem(SETTINGS_STORAGE_KEY, options.item);
  const setItem = vi.spyOn(storage, 'setItem');
  const file = options.file ?? new FakeSettingsFile();
  const env: SettingsEnvironment = {
    storage,
    openFile: file.open,
    ...browser,
    now: options.now ?? (() => new Date('2026-03-01T12:00:00Z')),
  };
  const handle = createSettingsStore(env);
  const fields = () => handle.store.getState();
  const item = () => JSON.parse(storage.getItem(SETTINGS_STORAGE_KEY) ?? 'null');
  return { ...handle, storage, setItem, file, fields, item };
}

let logs: unknown[][];
beforeEach(() => {
  logs = [];
  for (const level of ['log', 'error', 'warn'] as const)
    vi.spyOn(console, level).mockImplementation((...args: unknown[]) => void logs.push(args));
});
afterEach(() => vi.restoreAllMocks());

describe('defaults', () => {
  it.each([
    ['Mozilla/5.0 (X11; Linux x86_64)', 'en-US', 'Right Alt', 'en'],
    ['Mozilla/5.0 (Macintosh; Intel MAC OS X)', 'zh-TW', 'Globe', 'zh-CN'],
    ['Mozilla/5.0 (X11; Linux x86_64)', 'ja-JP', 'Right Alt', 'en'],
    ['Mozilla/5.0 (X11; Linux x86_64)', 'zh', 'Right Alt', 'zh-CN'],
  ])('user agent %s, language %s: key %s, language %s', (userAgent, browserLanguage, key, language) => {
    const fields = defaultSettings({ userAgent, browserLanguage });
    expect(fields.hotkey).toEqual({ key, modifiers: [] });
    expect(fields.language).toBe(language);
    expect(fields.server).toEqual({ apiUrl: BUILT_SITE_BASE_URL, apiKey: null, sid: null, uid: null });
  });
});

describe('loading a stored item', () => {
  it.each<[string, Record<string, unknown>, Partial<SettingsFields>]>([
    ['a stored false stays false', { autoStart: false, minimizeToTray: false }, { autoStart: false, minimizeToTray: false }],
    ['null and missing take the current value', { autoStart: null, onboardingCompleted: null }, { autoStart: true, onboardingCompleted: false }],
    ['a null hotkey gets the default', { hotkey: null }, { hotkey: defaults.hotkey }],
    ['an empty language gets the default', { language: '' }, { language: 'en' }],
    ['a language is taken', { language: 'fr' }, { language: 'fr' }],
    [
      'audio members overlay the defaults',
      { audio: { inputDevice: 'USB Mic', opusBitrate: 64000 } },
      { audio: { ...defaults.audio, inputDevice: 'USB Mic', opusBitrate: 64000 } },
    ],
    [
      'a stored apiUrl never replaces the built-in one',
      { server: { apiUrl: 'https://elsewhere.example', apiKey: 'k', sid: 'k', uid: 'u' } },
      { server: { apiUrl: BUILT_SITE_BASE_URL, apiKey: 'k', sid: 'k', uid: 'u' } },
    ],
    [
      'credentials missing from the stored server keep the current ones',
      { server: { uid: 'u' } },
      { server: { apiUrl: BUILT_SITE_BASE_URL, apiKey: null, sid: null, uid: 'u' } },
    ],
    ['a stored null user is taken', { user: null, pendingTicket: null }, { user: null, pendingTicket: null }],
    [
      'caches replace whole objects',
      { toviSettingCache: { polishMode: 'light' }, featureTipTracking: { tips: {} } },
      { toviSettingCache: { polishMode: 'light' } as never, featureTipTracking: { tips: {} } },
    ],
  ])('%s', (_name, state, expected) => {
    const { fields } = start({ item: stored({ server: { apiKey: 'k', sid: 'k', uid: 'u' }, ...state }) });
    expect(fields()).toMatchObject(expected);
  });

  it('drops members it does not know and never takes actions from storage', () => {
    const { fields } = start({ item: stored({ server: { apiKey: 'k' }, unknown: 1, setLanguage: 'x' }) });
    expect(fields()).not.toHaveProperty('unknown');
    expect(typeof fields().setLanguage).toBe('function');
  });

  it('migrates a version 1 item: mute off, written back at once as version 2', () => {
    const { fields, item, setItem } = start({
      item: stored({ server: { apiKey: 'k' }, audio: { muteOtherAudio: true, opusBitrate: 48000 } }, 1),
    });
    expect(fields().audio).toMatchObject({ muteOtherAudio: false, opusBitrate: 48000 });
    expect(setItem).toHaveBeenCalledTimes(1);
    expect(item()).toMatchObject({ version: 2, state: { audio: { muteOtherAudio: false } } });
  });

  it('loads a version 2 item unchanged without writing it', () => {
    const { fields, setItem } = start({ item: stored({ server: { apiKey: 'k' }, audio: { muteOtherAudio: true } }) });
    expect(fields().audio.muteOtherAudio).toBe(true);
    expect(setItem).not.toHaveBeenCalled();
  });

  it('writes nothing on a first run until the first change, then the whole persisted state in order', () => {
    const { setItem, storage, store } = start();
    expect(setItem).not.toHaveBeenCalled();
    store.getState().setAutoStart(false);
    expect(Object.keys(JSON.parse(storage.getItem(SETTINGS_STORAGE_KEY)!).state)).toEqual([
      'hotkey', 'audio', 'server', 'language', 'autoStart', 'minimizeToTray', 'onboardingCompleted',
      'user', 'pendingTicket', 'toviSettingCache', 'featureTipTracking',
    ]);
    expect(JSON.parse(storage.getItem(SETTINGS_STORAGE_KEY)!)).toMatchObject({
      version: 2,
      state: { server: { apiKey: null, sid: null, uid: null }, autoStart: false },
    });
    expect(JSON.parse(storage.getItem(SETTINGS_STORAGE_KEY)!).state.server).not.toHaveProperty('apiUrl');
  });
});

describe('completion step', () => {
  const restored = { apiKey: 's1', sid: 's1', uid: 'u1' };
  const backup = { auth_sid: 's1', auth_uid: 'u1' };
  it.each<[string, string | undefined, Record<string, unknown>, Partial<SettingsFields['server']>]>([
    ['empty storage restores a whole backup', undefined, backup, restored],
    ['an item with an empty apiKey restores too', stored({ server: { apiKey: '' } }), backup, restored],
    ['only one backup key restores nothing', undefined, { auth_sid: 's1' }, { apiKey: null }],
    ['an empty backup value restores nothing', undefined, { auth_sid: '', auth_uid: 'u1' }, { apiKey: null }],
    ['stored credentials are kept', stored({ server: { apiKey: 'k', sid: 'k', uid: 'u' } }), backup, { apiKey: 'k', uid: 'u' }],
    ['an item that is not JSON restores nothing', '{oops', backup, { apiKey: null }],
    ['a state that is not an object restores nothing', JSON.stringify({ state: 5, version: 2 }), backup, { apiKey: null }],
  ])('%s', async (_name, itemText, backupKeys, expected) => {
    const { fields, item } = start({ item: itemText, file: new FakeSettingsFile(backupKeys) });
    await settle();
    expect(fields().server).toMatchObject(expected);
    // A restore goes through setServerSettings, so local storage holds it too.
    if (expected.apiKey === 's1') expect(item().state.server).toEqual(restored);
  });

  it('logs the completion line, without a value for an unusable item', () => {
    start({ item: stored({ onboardingCompleted: true }) });
    start({ item: 'not json' });
    const completions = logs.filter((line) => line[0] === '[SettingsStore] Rehydration complete, onboardingCompleted:');
    expect(completions.map((line) => line[1])).toEqual([true, undefined]);
  });

  it('a file that cannot be opened is logged and restores nothing', async () => {
    const file = new FakeSettingsFile({ auth_sid: 's', auth_uid: 'u' });
    file.failing = true;
    const { fields } = start({ file });
    await settle();
    expect(fields().server.apiKey).toBeNull();
    expect(logs.some((line) => line[0] === '[AuthBackup] Failed to restore:')).toBe(true);
  });
});

describe('actions', () => {
  it('setServerSettings merges and backs up the merged apiKey and uid', async () => {
    const { store, file } = start({ item: stored({ server: { apiKey: 'old', sid: 'old', uid: 'u7' } }) });
    store.getState().setServerSettings({ apiKey: 'new' });
    expect(store.getState().server).toMatchObject({ apiKey: 'new', sid: 'old', uid: 'u7' });
    await settle();
    expect(Object.fromEntries(file.saved)).toEqual({ auth_sid: 'new', auth_uid: 'u7' });
  });

  it('a failed backup is logged and changes nothing else', async () => {
    const { store, file } = start({ item: stored({ server: { apiKey: 'k' } }) });
    file.failing = true;
    store.getState().setServerSettings({ uid: 'u' });
    await settle();
    expect(store.getState().server.uid).toBe('u');
    expect(logs.some((line) => line[0] === '[AuthBackup] Failed to backup:')).toBe(true);
  });

  it('setToviSettingCache merges and always stamps the current time', () => {
    const { store } = start({ now: () => new Date(5000) });
    store.getState().setToviSettingCache({});
    expect(store.getState().toviSettingCache).toEqual({ ...defaults.toviSettingCache, cachedAt: 5000 });
    store.getState().setToviSettingCache({ polishMode: 'light', cachedAt: 1 });
    expect(store.getState().toviSettingCache).toMatchObject({ polishMode: 'light', cachedAt: 5000 });
  });

  it('markTipShown records each UTC day once, in order', () => {
    let now = new Date('2026-03-01T23:59:00Z');
    const { store } = start({ now: () => now });
    const days = ['2026-03-01T23:59:00Z', '2026-03-01T00:00:00Z', '2026-03-02T00:00:01Z', '2026-03-04T08:00:00Z'];
    for (const day of days) {
      now = new Date(day);
      store.getState().markTipShown('voice-settings');
    }
    expect(store.getState().featureTipTracking.tips['voice-settings']).toEqual({
      shownDates: ['2026-03-01', '2026-03-02', '2026-03-04'],
      interacted: false,
    });
  });

  it('markTipInteracted starts an entry when there is none and keeps its dates otherwise', () => {
    const { store } = start();
    store.getState().markTipInteracted('voice-settings');
    expect(store.getState().featureTipTracking.tips['voice-settings']).toEqual({ shownDates: [], interacted: true });
    store.getState().markTipShown('other');
    store.getState().markTipInteracted('other');
    expect(store.getState().featureTipTracking.tips.other).toEqual({ shownDates: ['2026-03-01'], interacted: true });
  });
});

describe('clearCredentials', () => {
  it('clears the backup and waits for it before it clears the state', async () => {
    const file = new FakeSettingsFile();
    const { store, clearCredentials, storage } = start({
      item: stored({
        server: { apiKey: 'k', sid: 'k', uid: 'u' },
        user: { id: 'u', name: 'n', email: null, isPremium: false, createdAt: '' },
        pendingTicket: { ticketId: 't', ticketSecret: 's', source: 'settings' },
      }),
      file,
    });
    let openGate = () => {};
    file.saveGate = new Promise((resolve) => (openGate = resolve));
    const cleared = clearCredentials();
    await settle();
    // The backup is not saved yet: another window's reload would still find the credentials in
    // local storage, so there is nothing it could restore from the file.
    expect(store.getState().server.apiKey).toBe('k');
    expect(JSON.parse(storage.getItem(SETTINGS_STORAGE_KEY) ?? '{}').state?.server?.apiKey ?? 'k').toBe('k');
    openGate();
    await cleared;
    expect(file.steps.slice(0, 3)).toEqual(['set auth_sid=null', 'set auth_uid=null', 'save']);
    expect(store.getState()).toMatchObject({
      server: { apiKey: null, sid: null, uid: null },
      user: null,
      pendingTicket: null,
    });
  });

  it('a reload after the clear finds nothing to restore', async () => {
    const file = new FakeSettingsFile({ auth_sid: 'k', auth_uid: 'u' });
    const main = start({ item: stored({ server: { apiKey: 'k', sid: 'k', uid: 'u' } }), file });
    await main.clearCredentials();
    const other = start({ item: main.storage.getItem(SETTINGS_STORAGE_KEY)!, file });
    await settle();
    expect(other.fields().server.apiKey).toBeNull();
  });
});

it('works in memory when the page may not use local storage', () => {
  vi.stubGlobal('window', {
    get localStorage(): Storage {
      throw new Error('SecurityError');
    },
  });
  try {
    const storage = pageLocalStorage();
    storage.setItem('a', '1');
    expect(storage.getItem('a')).toBe('1');
  } finally {
    vi.unstubAllGlobals();
  }
});

describe('two windows', () => {
  // Local storage shared by two pages: a write notifies the other page, never the writer.
  function twoWindows(file: FakeSettingsFile, item: string) {
    const storage = new MemoryStorage();
    storage.setItem(SETTINGS_STORAGE_KEY, item);
    const pages: ReturnType<typeof createSettingsStore>[] = [];
    const pageStorage = (index: number): Storage =>
      Object.assign(Object.create(storage) as Storage, {
        getItem: (key: string) => storage.getItem(key),
        setItem: (key: string, value: string) => {
          storage.setItem(key, value);
          pages.forEach((page, other) => other !== index && void page.reload());
        },
      });
    for (const index of [0, 1])
      pages.push(
        createSettingsStore({ storage: pageStorage(index), openFile: file.open, ...browser, now: () => new Date(0) }),
      );
    return pages as [(typeof pages)[0], (typeof pages)[0]];
  }

  it('a write reloads the other window', async () => {
    const [main, other] = twoWindows(new FakeSettingsFile(), stored({ server: { apiKey: 'k' } }));
    main.store.getState().setLanguage('fr');
    await settle();
    expect(other.store.getState().language).toBe('fr');
  });

  it('an expiry while the other window reloads leaves both signed out', async () => {
    const file = new FakeSettingsFile({ auth_sid: 'k', auth_uid: 'u' });
    file.slowWrites = true;
    const [main, other] = twoWindows(file, stored({ server: { apiKey: 'k', sid: 'k', uid: 'u' } }));
    await main.clearCredentials();
    for (let turn = 0; turn < 10; turn++) await settle();
    expect(main.store.getState().server.apiKey).toBeNull();
    expect(other.store.getState().server.apiKey).toBeNull();
    expect(file.saved.get('auth_sid')).toBeNull();
  });
});
