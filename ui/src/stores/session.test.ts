import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { TestCore, settle } from '../shell/test-core';
import { FakeSettingsFile } from './fake-settings-file';
import { MemoryStorage } from './local-storage';
import { SETTINGS_STORAGE_KEY, createSettingsStore } from './settings-store';
import { listenForLoginSuccess, pushSessionToCore } from './session';

beforeEach(() => {
  for (const level of ['log', 'error'] as const) vi.spyOn(console, level).mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe('pushSessionToCore', () => {
  it.each([
    ['s', 'u', 'present', 'present', { sid: 's', uid: 'u' }],
    ['', null, 'none', 'none', { sid: null, uid: null }],
    [null, 'u', 'none', 'present', { sid: null, uid: 'u' }],
  ])('apiKey %s, uid %s', async (apiKey, uid, sidShown, uidShown, args) => {
    const bridge = new TestCore('main');
    pushSessionToCore(apiKey, uid);
    expect(bridge.calls).toEqual([
      { cmd: 'log_from_frontend', args: { message: `[Sync] Auth SID: ${sidShown}, UID: ${uidShown}` } },
      { cmd: 'set_auth_sid', args },
    ]);
  });
});

describe('auth-login-success', () => {
  async function windowHearing(label: string, storage: MemoryStorage, file: FakeSettingsFile) {
    const bridge = new TestCore(label);
    const settings = createSettingsStore({ storage, openFile: file.open, userAgent: '', browserLanguage: 'en', now: () => new Date(0) });
    const report = vi.fn(async () => {});
    await listenForLoginSuccess({ isMain: label === 'main', settings, report });
    return { bridge, settings, report };
  }

  it.each([
    ['main', { uid: 'u-9', source: 'settings' }, [['tovi_login_success', { uid: 'u-9', source: 'settings' }]]],
    ['main', { uid: 'u-9' }, [['tovi_login_success', { uid: 'u-9', source: 'unknown' }]]],
    ['onboarding', { uid: 'u-9', source: 'onboarding' }, []],
  ])('the %s window reloads its store; reports: %j', async (label, payload, reports) => {
    const storage = new MemoryStorage();
    const page = await windowHearing(label, storage, new FakeSettingsFile());
    // The main window signed in meanwhile: local storage has the new session.
    storage.setItem(SETTINGS_STORAGE_KEY, JSON.stringify({ state: { server: { apiKey: 'new', sid: 'new', uid: 'u-9' } }, version: 2 }));
    page.bridge.emit('auth-login-success', { sid: 'new', ...payload });
    await settle();
    expect(page.settings.store.getState().server.apiKey).toBe('new');
    expect(page.report.mock.calls).toEqual(reports);
  });
});
