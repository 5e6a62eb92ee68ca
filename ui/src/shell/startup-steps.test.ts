import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { BUILT_SITE_BASE_URL } from '../config/site-url';
import { FakeSettingsFile } from '../stores/fake-settings-file';
import { MemoryStorage } from '../stores/local-storage';
import { SETTINGS_STORAGE_KEY, createSettingsStore } from '../stores/settings-store';
import { runStartupSteps } from './startup-steps';
import { TestCore, settle } from './test-core';

function keyEvent(type: string, key: string) {
  const event = new Event(type, { cancelable: true });
  Object.defineProperty(event, 'key', { value: key });
  return event;
}

function start(label: string, state: Record<string, unknown> = {}, answers: TestCore['answers'] = {}) {
  const bridge = new TestCore(label);
  Object.assign(bridge.answers, { 'plugin:autostart|is_enabled': () => true }, answers);
  const storage = new MemoryStorage();
  storage.setItem(SETTINGS_STORAGE_KEY, JSON.stringify({ state: { server: { apiKey: 'k' }, ...state }, version: 2 }));
  const file = new FakeSettingsFile();
  const settings = createSettingsStore({
    storage,
    openFile: file.open,
    userAgent: '',
    browserLanguage: 'en',
    now: () => new Date(0),
  });
  const i18n = { language: 'en', changeLanguage: vi.fn(async (code?: string) => void (i18n.language = code!)) };
  const keyTarget = new EventTarget();
  const toastStatuses: string[] = [];
  const stop = runStartupSteps({
    label,
    isMain: label === 'main',
    settings,
    i18n: i18n as never,
    keyTarget,
    onToastStatus: (status) => toastStatuses.push(status),
  });
  cleanups.push(stop);
  return { bridge, settings, file, i18n, keyTarget, toastStatuses };
}

const cleanups: (() => void)[] = [];
beforeEach(() => {
  for (const level of ['log', 'error', 'warn'] as const) vi.spyOn(console, level).mockImplementation(() => {});
});
afterEach(() => {
  cleanups.splice(0).forEach((cleanup) => cleanup());
  vi.restoreAllMocks();
});

describe('start-up steps', () => {
  it.each(['toast', 'result', 'login-prompt', 'feature-tip', 'onboarding'])(
    'the %s window sends its three log lines and no setting',
    async (label) => {
      const { bridge } = start(label);
      await settle();
      expect(bridge.trace()).toEqual([
        `log [Sync] Window init: label=${label}, isMainWindow=false`,
        `log [Sync] API URL skipped: not main window (label=${label})`,
        'listen language-changed',
        `log [Sync] Hotkey skipped: not main window (label=${label})`,
        'listen onboarding-completed',
        'listen toast-status',
      ]);
    },
  );

  it('the main window sends its settings in step order', async () => {
    const { bridge } = start('main', {
      hotkey: { key: 'Right Ctrl', modifiers: ['Shift'] },
      language: 'ja',
      audio: { muteOtherAudio: true },
      server: { apiKey: 'sid-1', sid: 'sid-1', uid: 'u-1' },
    });
    await settle();
    expect(bridge.trace()).toEqual([
      'log [Sync] Window init: label=main, isMainWindow=true',
      'plugin:autostart|is_enabled',
      `log [Sync] Setting API base URL: ${BUILT_SITE_BASE_URL}`,
      'set_api_base_url',
      'listen language-changed',
      'log [Sync] Syncing hotkey: key=Right Ctrl, modifiers=["Shift"]',
      'set_hotkey_config',
      'log [Sync] Auth SID: present, UID: present',
      'set_auth_sid',
      'log [Sync] Language: ja',
      'set_app_language',
      'listen auth-expired',
      'listen onboarding-completed',
      'listen toast-status',
      'log [Sync] Mute other audio: true',
      'set_mute_other_audio',
      'log [Sync] Hotkey sync OK',
    ]);
    const args = Object.fromEntries(bridge.calls.map(({ cmd, args }) => [cmd, args]));
    expect(args).toMatchObject({
      set_api_base_url: { url: BUILT_SITE_BASE_URL },
      set_hotkey_config: { key: 'Right Ctrl', modifiers: ['Shift'] },
      set_auth_sid: { sid: 'sid-1', uid: 'u-1' },
      set_app_language: { lang: 'ja' },
      set_mute_other_audio: { enabled: true },
    });
  });

  it('sends a hotkey without a key as the empty text, and logs a refused one', async () => {
    const { bridge } = start('main', { hotkey: { modifiers: ['Control', 'Alt'] } }, {
      set_hotkey_config: () => {
        throw 'Hotkey has no trigger key';
      },
    });
    await settle();
    expect(bridge.calls.find((call) => call.cmd === 'set_hotkey_config')?.args).toEqual({
      key: '',
      modifiers: ['Control', 'Alt'],
    });
    expect(bridge.trace()).toContain('log [Sync] Hotkey sync FAILED: Hotkey has no trigger key');
    expect(console.error).toHaveBeenCalledWith('[App] Failed to sync hotkey config:', 'Hotkey has no trigger key');
  });

  it.each<[string, boolean, boolean, boolean, boolean, boolean]>([
    // name, stored autoStart, entry present, enable fails, enable sent, resulting autoStart
    ['on and no entry: the entry is made', true, false, false, true, true],
    ['on and no entry, making it fails: the setting goes off', true, false, true, true, false],
    ['off and an entry: the setting follows it', false, true, false, false, true],
    ['off and no entry: stays off', false, false, false, false, false],
    ['on and an entry: stays on', true, true, false, false, true],
  ])('autostart, %s', async (_name, autoStart, entry, enableFails, enableSent, result) => {
    const { bridge, settings } = start('main', { autoStart }, {
      'plugin:autostart|is_enabled': () => entry,
      'plugin:autostart|enable': () => {
        if (enableFails) throw 'no autostart folder';
      },
    });
    await settle();
    await settle();
    expect(bridge.calls.some((call) => call.cmd === 'plugin:autostart|enable')).toBe(enableSent);
    expect(settings.store.getState().autoStart).toBe(result);
  });

  it('pushes the session and the mute setting again whenever they change, and nothing else', async () => {
    const { bridge, settings } = start('main', { server: { apiKey: null, sid: null, uid: null } });
    await settle();
    bridge.calls.length = 0;
    settings.store.getState().setServerSettings({ apiKey: 's', sid: 's', uid: 'u' });
    settings.store.getState().setAudioSettings({ muteOtherAudio: true });
    settings.store.getState().setAudioSettings({ opusBitrate: 64000 });
    settings.store.getState().setLanguage('fr');
    await settle();
    expect(bridge.trace()).toEqual([
      'log [Sync] Auth SID: present, UID: present',
      'set_auth_sid',
      'log [Sync] Mute other audio: true',
      'set_mute_other_audio',
    ]);
  });

  it('an expired session clears the credentials and the user, keeps the rest, and reaches the core', async () => {
    const { bridge, settings, file } = start('main', {
      server: { apiKey: 's', sid: 's', uid: 'u' },
      user: { id: 'u', name: 'N', email: null, isPremium: false, createdAt: '' },
      pendingTicket: { ticketId: 't', ticketSecret: 'x', source: 'settings' },
      language: 'de',
    });
    await settle();
    bridge.calls.length = 0;
    bridge.emit('auth-expired');
    await settle();
    await settle();
    expect(settings.store.getState()).toMatchObject({
      server: { apiKey: null, sid: null, uid: null },
      user: null,
      pendingTicket: null,
      language: 'de',
    });
    expect(file.saved.get('auth_sid')).toBeNull();
    expect(console.log).toHaveBeenCalledWith('[App] Auth expired (401 from API), clearing local login state');
    expect(bridge.calls.find((call) => call.cmd === 'set_auth_sid')?.args).toEqual({ sid: null, uid: null });
  });

  it('every window follows onboarding-completed and language-changed', async () => {
    const { bridge, settings, i18n } = start('result');
    await settle();
    bridge.emit('onboarding-completed', { completed: true });
    bridge.emit('language-changed', { lang: 'ko' });
    expect(settings.store.getState()).toMatchObject({ onboardingCompleted: true, language: 'ko' });
    expect(i18n.language).toBe('ko');
  });

  it('Alt, AltGraph and Control lose their default action but still reach the page', () => {
    const { keyTarget } = start('toast');
    const seen: string[] = [];
    keyTarget.addEventListener('keydown', (event) => seen.push((event as KeyboardEvent).key));
    const events = ['Alt', 'AltGraph', 'Control', 'Shift', 'a'].flatMap((key) => [
      keyEvent('keydown', key),
      keyEvent('keyup', key),
    ]);
    events.forEach((event) => keyTarget.dispatchEvent(event));
    expect(events.filter((event) => event.defaultPrevented).map((event) => `${event.type} ${(event as KeyboardEvent).key}`)).toEqual([
      'keydown Alt', 'keyup Alt', 'keydown AltGraph', 'keyup AltGraph', 'keydown Control', 'keyup Control',
    ]);
    expect(seen).toEqual(['Alt', 'AltGraph', 'Control', 'Shift', 'a']);
  });

  it('removes its listeners when the root goes', async () => {
    const { bridge } = start('main');
    await settle();
    cleanups.shift()!();
    await settle();
    for (const event of ['language-changed', 'auth-expired', 'onboarding-completed', 'toast-status'])
      expect(bridge.listening(event)).toBe(false);
  });
});
