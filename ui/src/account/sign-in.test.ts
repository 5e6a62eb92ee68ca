import { createDecipheriv } from 'node:crypto';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { Rejection } from '../bridge/test-transport';
import { createTranslations } from '../i18n/setup';
import { TestCore } from '../shell/test-core';
import { createHistoryStore } from '../stores/history-store';
import { MemoryStorage } from '../stores/local-storage';
import { keepCoreSessionInStep } from '../stores/session';
import { openSettingsFile } from '../stores/settings-file';
import { createSettingsStore } from '../stores/settings-store';
import { AUTH_PAYLOAD_KEY } from './authorize';
import { completeSignInFromLink, createUserInfoSync, signOut } from './session-actions';
import { GIVE_UP_MS, MANUAL_BOX_DELAY_MS, createSignInScreen, type SignInScreenParts, type SignInSource } from './sign-in-screen';

const english = await createTranslations('en', 'en');
const TICKET = { ticketId: 'tk-1', ticketSecret: 'secret-1' };
const USER = { id: 'u1', name: 'Mei Lin', email: 'mei@example.com', isPremium: false, createdAt: '2026-01-01' };

const SETTINGS_ENVIRONMENT = { openFile: openSettingsFile, userAgent: '', browserLanguage: 'en', now: () => new Date(0) };

// A settings store whose "settings.json" goes through the scripted core, so file writes, commands
// and usage reports land in one ordered trace.
function testBed(label = 'main') {
  const core = new TestCore(label);
  core.answers['plugin:store|load'] = () => 1;
  core.answers['plugin:store|get'] = () => [null, false];
  core.answers.get_auth_ticket = () => TICKET;
  const storage = new MemoryStorage();
  const settings = createSettingsStore({ ...SETTINGS_ENVIRONMENT, storage });
  const history = createHistoryStore(storage).store;
  const reports: [string, Record<string, unknown>][] = [];
  const report = (name: string, data: Record<string, unknown> = {}) => {
    reports.push([name, data]);
    core.calls.push({ cmd: `report ${name}`, args: data });
  };
  return { core, storage, settings, history, reports, report };
}
type TestBed = ReturnType<typeof testBed>;

function screenOf(bed: TestBed, source: SignInSource = 'settings') {
  const parts = {
    source,
    settings: bed.settings,
    history: bed.history.getState(),
    report: bed.report,
    version: vi.fn(async () => '0.1.20'),
    translate: (key: string, values?: Record<string, string>) => english.t(key, values),
    alert: vi.fn<(message: string) => void>(),
    notify: vi.fn<(message: string) => void>(),
    alertOnBlankCode: source === 'settings',
    now: () => 1700000000000,
  } satisfies SignInScreenParts;
  const screen = createSignInScreen(parts);
  screen.attach();
  return { screen, parts, state: () => screen.state.getState() };
}

const signIn = (bed: TestBed, sid = 's1', uid = 'u1') =>
  bed.settings.store.getState().setServerSettings({ apiKey: sid, sid, uid });

// Lets answered invokes and the code waiting on them run, with the timers faked.
const flush = () => vi.advanceTimersByTimeAsync(0);
const reportNames = (bed: TestBed) => bed.reports.map(([name]) => name);
const openedUrls = (bed: TestBed) => bed.core.calls.filter((c) => c.cmd === 'plugin:opener|open_url').map((c) => String(c.args.url));

let consoleLines: string[];
beforeEach(() => {
  vi.useFakeTimers();
  consoleLines = [];
  for (const level of ['log', 'warn', 'error'] as const)
    vi.spyOn(console, level).mockImplementation((...values: unknown[]) => void consoleLines.push(values.map(String).join(' ')));
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('startSignIn', () => {
  it('asks for a ticket, keeps it and opens the authorize page with the encrypted client', async () => {
    const bed = testBed();
    const { screen, state } = screenOf(bed);
    await screen.startSignIn();
    expect(reportNames(bed)).toEqual(['tovi_login_attempt', 'tovi_login_ticket', 'tovi_login_browser']);
    expect(bed.reports.every(([, data]) => data.source === 'settings')).toBe(true);
    expect(bed.settings.store.getState().pendingTicket).toEqual({ ...TICKET, source: 'settings' });
    const url = new URL(openedUrls(bed)[0]!);
    expect(url.pathname).toBe('/authorize');
    expect(url.searchParams.get('ticketId')).toBe('tk-1');
    expect(url.searchParams.get('redirect_uri')).toBe('qorn-tovi://auth');
    const decipher = createDecipheriv('aes-128-ecb', Buffer.from(AUTH_PAYLOAD_KEY), null);
    const payload = Buffer.concat([decipher.update(url.searchParams.get('payload')!, 'base64'), decipher.final()]).toString();
    expect(payload).toBe('{"name":"Palvex Tovi","version":"0.1.20","platform":"Desktop","ts":1700000000000}');
    expect(state()).toMatchObject({ connecting: true, manualBoxShown: false });
  });

  it('ignores Sign In while connecting', async () => {
    const bed = testBed();
    const { screen } = screenOf(bed);
    await Promise.all([screen.startSignIn(), screen.startSignIn()]);
    await screen.startSignIn();
    expect(bed.core.calls.filter((c) => c.cmd === 'get_auth_ticket')).toHaveLength(1);
  });

  it('offers the code box after 5 s only while signed out, and gives up after 120 s keeping the ticket', async () => {
    const bed = testBed();
    const { screen, state } = screenOf(bed);
    await screen.startSignIn();
    await vi.advanceTimersByTimeAsync(MANUAL_BOX_DELAY_MS - 1);
    expect(state().manualBoxShown).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(state().manualBoxShown).toBe(true);
    expect(bed.reports.at(-1)).toEqual(['tovi_login_manual_show', { source: 'settings' }]);
    await vi.advanceTimersByTimeAsync(GIVE_UP_MS - MANUAL_BOX_DELAY_MS);
    expect(state()).toMatchObject({ connecting: false, manualBoxShown: false });
    expect(bed.settings.store.getState().pendingTicket).toEqual({ ...TICKET, source: 'settings' });
    expect(consoleLines).toContain('Login flow timed out (UI reset)');

    // Signed in elsewhere before the 5 s are up: no box.
    const other = testBed();
    const second = screenOf(other);
    await second.screen.startSignIn();
    signIn(other);
    await vi.advanceTimersByTimeAsync(MANUAL_BOX_DELAY_MS);
    expect(second.state()).toMatchObject({ connecting: false, manualBoxShown: false });
    expect(reportNames(other)).not.toContain('tovi_login_manual_show');
  });

  it('a ticket that arrives after a cancel opens nothing', async () => {
    const bed = testBed();
    let answer!: (ticket: unknown) => void;
    bed.core.answers.get_auth_ticket = () => new Promise((resolve) => (answer = resolve));
    const { screen, parts, state } = screenOf(bed);
    const started = screen.startSignIn();
    await flush();
    screen.cancelSignIn();
    answer(TICKET);
    await started;
    await vi.advanceTimersByTimeAsync(GIVE_UP_MS);
    expect(openedUrls(bed)).toEqual([]);
    expect(bed.settings.store.getState().pendingTicket).toBeNull();
    expect(state()).toMatchObject({ connecting: false, manualBoxShown: false });
    expect(reportNames(bed)).toEqual(['tovi_login_attempt']);
    expect(parts.notify).not.toHaveBeenCalled();
  });

  it('a screen that is no longer shown offers no box', async () => {
    const bed = testBed();
    const { screen, state } = screenOf(bed);
    await screen.startSignIn();
    const detach = screen.attach();
    detach();
    await vi.advanceTimersByTimeAsync(MANUAL_BOX_DELAY_MS);
    expect(state().manualBoxShown).toBe(false);
    expect(reportNames(bed)).not.toContain('tovi_login_manual_show');
  });

  it('a cancelled sign-in does not end the next one early', async () => {
    const bed = testBed();
    const { screen, state } = screenOf(bed);
    await screen.startSignIn();
    screen.cancelSignIn();
    expect(state().connecting).toBe(false);
    expect(bed.settings.store.getState().pendingTicket).toBeNull();
    await vi.advanceTimersByTimeAsync(GIVE_UP_MS - 1000);
    await screen.startSignIn();
    await vi.advanceTimersByTimeAsync(1000);
    expect(state().connecting).toBe(true);
  });

  it.each<[string, (bed: TestBed, parts: SignInScreenParts) => void, string[]]>([
    ['the ticket request', (bed) => (bed.core.answers.get_auth_ticket = () => { throw 'HTTP request failed: timeout'; }), ['tovi_login_attempt']],
    ['the payload', (_bed, parts) => (parts.version = async () => { throw new Error('no version'); }), ['tovi_login_attempt', 'tovi_login_ticket']],
    ['the browser', (bed) => (bed.core.answers['plugin:opener|open_url'] = () => { throw 'no browser'; }), ['tovi_login_attempt', 'tovi_login_ticket']],
  ])('a failure of %s returns to idle without a ticket and says so', async (_step, fault, reports) => {
    const bed = testBed();
    const { screen, parts, state } = screenOf(bed);
    fault(bed, parts);
    await screen.startSignIn();
    expect(state()).toMatchObject({ connecting: false, manualBoxShown: false });
    expect(bed.settings.store.getState().pendingTicket).toBeNull();
    expect(parts.notify).toHaveBeenCalledWith(english.t('settings.account.network_error'));
    await vi.advanceTimersByTimeAsync(MANUAL_BOX_DELAY_MS);
    expect(reportNames(bed)).toEqual(reports);
    expect(state().manualBoxShown).toBe(false);
  });
});

describe('submitAuthCode', () => {
  const success = { status: 'success', sid: 's9', uid: 'u9' };
  const failedWith = (key: string) => english.t('settings.account.auth_failed', { message: english.t(key) });

  it.each<[string, { code: string; answer?: unknown; source?: SignInSource; sent?: string; alert?: string; error?: string; signsIn?: boolean }]>([
    ['a blank code on the settings page', { code: '  ', alert: english.t('settings.account.enter_auth_code') }],
    ['a blank code in the onboarding', { code: '', source: 'onboarding' }],
    ['a padded code', { code: '  c0de\n', answer: success, sent: 'c0de', signsIn: true }],
    ['success', { code: 'c0de', answer: success, sent: 'c0de', signsIn: true }],
    ['no answer', { code: 'c0de', answer: null, sent: 'c0de', alert: failedWith('settings.account.empty_response'), error: english.t('settings.account.empty_response') }],
    ['success without a sid', { code: 'c0de', answer: { ...success, sid: null }, sent: 'c0de', alert: failedWith('settings.account.invalid_auth_code'), error: english.t('settings.account.invalid_auth_code') }],
    ['success without a uid', { code: 'c0de', answer: { ...success, uid: '' }, sent: 'c0de', alert: failedWith('settings.account.invalid_auth_code'), error: english.t('settings.account.invalid_auth_code') }],
    ['waiting', { code: 'c0de', answer: { status: 'waiting', sid: null, uid: null }, sent: 'c0de', alert: failedWith('settings.account.auth_waiting'), error: english.t('settings.account.auth_waiting') }],
    ['expired', { code: 'c0de', answer: { status: 'expired', sid: null, uid: null }, sent: 'c0de', alert: 'Authorization failed: Authorization code has expired', error: english.t('settings.account.auth_expired') }],
    ['another status', { code: 'c0de', answer: { status: 'denied', sid: null, uid: null }, sent: 'c0de', alert: failedWith('settings.account.invalid_auth_code'), error: english.t('settings.account.invalid_auth_code') }],
    ['a failed command', { code: 'c0de', answer: new Rejection('HTTP request failed: refused'), sent: 'c0de', alert: failedWith('settings.account.check_auth_code'), error: 'HTTP request failed: refused' }],
  ])('%s', async (_name, c) => {
    const bed = testBed();
    bed.core.answers.manual_auth = () => {
      if (c.answer instanceof Rejection) throw c.answer.error;
      return c.answer;
    };
    const { screen, parts, state } = screenOf(bed, c.source);
    await screen.startSignIn();
    await vi.advanceTimersByTimeAsync(MANUAL_BOX_DELAY_MS);
    bed.reports.length = 0;
    screen.setCode(c.code);
    const submitted = screen.submitAuthCode();
    if (c.sent) expect(state().verifying).toBe(true);
    await submitted;

    expect(bed.core.calls.filter((call) => call.cmd === 'manual_auth').map((call) => call.args.encryptedPayload)).toEqual(c.sent ? [c.sent] : []);
    expect(parts.alert.mock.calls).toEqual(c.alert ? [[c.alert]] : []);
    const { server, pendingTicket } = bed.settings.store.getState();
    const source = c.source ?? 'settings';
    if (c.signsIn) {
      expect(bed.reports).toEqual([['tovi_manual_auth_attempt', { source }], ['tovi_manual_auth_success', { source }]]);
      expect(server).toMatchObject({ apiKey: 's9', sid: 's9', uid: 'u9' });
      expect(state()).toEqual({ connecting: false, manualBoxShown: false, verifying: false, code: '' });
      // The ticket stays and no window is told: the others follow local storage.
      expect(pendingTicket).toEqual({ ...TICKET, source });
      expect(bed.core.calls.filter((call) => call.cmd === 'plugin:event|emit')).toEqual([]);
    } else {
      expect(bed.reports).toEqual(c.sent ? [['tovi_manual_auth_attempt', { source }], ['tovi_manual_auth_failed', { source, error: c.error }]] : []);
      expect(server.apiKey).toBeNull();
      expect(state()).toEqual({ connecting: true, manualBoxShown: true, verifying: false, code: c.code });
    }
  });
});

describe('completeSignInFromLink', () => {
  const success = { status: 'success', sid: 's2', uid: 'u2' };

  // reported: the source the "tovi_login_deeplink" report carries, when the link is a sign-in return.
  // pending: the ticket is in this page's store, or only in the storage, written there by another
  // window whose change this page has not heard of yet.
  it.each<[string, { urls: unknown; pending?: true | 'other window'; answer?: unknown; reported?: string; signsIn?: boolean; line?: string }]>([
    ['a sign-in link', { urls: ['qorn-tovi://auth?status=ok&token=t'], pending: true, answer: success, reported: 'onboarding', signsIn: true }],
    ['a ticket another window stored just before', { urls: ['qorn-tovi://auth?status=ok'], pending: 'other window', answer: success, reported: 'onboarding', signsIn: true }],
    ['a path holding "auth"', { urls: ['qorn-tovi://open/oauth-done', 'qorn-tovi://x'], pending: true, answer: success, reported: 'onboarding', signsIn: true }],
    ['another link', { urls: ['qorn-tovi://settings/open'], pending: true }],
    ['no link', { urls: [], pending: true }],
    ['a link that is no URL', { urls: ['not a url'], pending: true, line: '[DeepLink] Failed to parse URL:' }],
    ['no pending ticket', { urls: ['qorn-tovi://auth'], reported: 'unknown', line: '[DeepLink] ❌ Standard Flow failed: No pending ticket found locally.' }],
    ['"waiting"', { urls: ['qorn-tovi://auth'], pending: true, answer: { status: 'waiting', sid: null, uid: null }, reported: 'onboarding' }],
    ['"success" without a uid', { urls: ['qorn-tovi://auth'], pending: true, answer: { ...success, uid: null }, reported: 'onboarding' }],
    ['a failed check', { urls: ['qorn-tovi://auth'], pending: true, answer: new Rejection('HTTP request failed'), reported: 'onboarding' }],
  ])('%s', async (_name, c) => {
    const bed = testBed();
    bed.core.answers.check_auth_status = () => {
      if (c.answer instanceof Rejection) throw c.answer.error;
      return c.answer;
    };
    const ticket = { ...TICKET, source: 'onboarding' };
    const writer = c.pending === 'other window' ? createSettingsStore({ ...SETTINGS_ENVIRONMENT, storage: bed.storage }) : bed.settings;
    if (c.pending) writer.store.getState().setPendingTicket(ticket);
    await completeSignInFromLink(c.urls, { settings: bed.settings, report: bed.report });
    await flush();

    const checks = bed.core.calls.filter((call) => call.cmd === 'check_auth_status');
    const checked = c.answer !== undefined;
    expect(checks.map((call) => call.args)).toEqual(
      checked ? [{ apiUrl: bed.settings.store.getState().server.apiUrl, ticketId: 'tk-1', ticketSecret: 'secret-1' }] : [],
    );
    const emits = bed.core.calls.filter((call) => call.cmd === 'plugin:event|emit').map((call) => call.args);
    const { server, pendingTicket } = bed.settings.store.getState();
    if (c.signsIn) {
      expect(server).toMatchObject({ apiKey: 's2', sid: 's2', uid: 'u2' });
      expect(pendingTicket).toBeNull();
      expect(emits).toEqual([{ event: 'auth-login-success', payload: { sid: 's2', uid: 'u2', source: 'onboarding' } }]);
    } else {
      expect(server.apiKey).toBeNull();
      expect(pendingTicket).toEqual(c.pending ? ticket : null);
      expect(emits).toEqual([]);
    }
    expect(bed.reports).toEqual(c.reported ? [['tovi_login_deeplink', { source: c.reported }]] : []);
    if (c.line) expect(consoleLines.some((line) => line.startsWith(c.line!))).toBe(true);
  });
});

describe('syncUserInfo', () => {
  it('fetches once per session, one fetch at a time, and forgets the user at sign-out', async () => {
    const bed = testBed();
    const fetches: Record<string, unknown>[] = [];
    let answer!: (user: unknown) => void;
    bed.core.answers.get_user_info = (args) => {
      fetches.push(args);
      return new Promise((resolve) => (answer = resolve));
    };
    const sync = createUserInfoSync(bed.settings);
    signIn(bed, 's1', 'u1');
    sync();
    sync();
    await flush();
    expect(fetches).toEqual([{ apiUrl: bed.settings.store.getState().server.apiUrl, uid: 'u1', sid: 's1' }]);
    answer(USER);
    await flush();
    expect(bed.settings.store.getState().user).toEqual(USER);
    sync();
    await flush();
    expect(fetches).toHaveLength(1);

    // Another session: fetched again.
    signIn(bed, 's2', 'u2');
    sync();
    await flush();
    expect(fetches.at(-1)).toMatchObject({ uid: 'u2', sid: 's2' });
    answer({ ...USER, id: 'u2' });
    await flush();

    bed.settings.store.getState().setServerSettings({ apiKey: null, sid: null, uid: null });
    sync();
    expect(bed.settings.store.getState().user).toBeNull();
    expect(consoleLines.join('\n')).not.toMatch(/Mei Lin|mei@example\.com|s1|s2/);
  });

  it('a failure keeps the user; a missing service address is logged', async () => {
    const bed = testBed();
    bed.core.answers.get_user_info = () => {
      throw 'HTTP request failed';
    };
    bed.settings.store.setState({ user: USER });
    signIn(bed);
    const sync = createUserInfoSync(bed.settings);
    sync();
    await flush();
    expect(bed.settings.store.getState().user).toEqual(USER);
    bed.settings.store.getState().setServerSettings({ apiUrl: '' });
    sync();
    expect(consoleLines).toContain('[AuthSync] Sid exists but apiUrl is missing');
  });
});

describe('signOut', () => {
  const CLEARED_BACKUP = ['plugin:store|load', 'set auth_sid=null', 'set auth_uid=null', 'plugin:store|save'];
  const fail = (bed: TestBed, command: string) =>
    (bed.core.answers[command] = () => {
      throw 'HTTP request failed';
    });

  it.each<[string, { apiUrl?: string; fault?: string; backup: string[]; logout: boolean }]>([
    ['the service answers', { backup: CLEARED_BACKUP, logout: true }],
    ['logout fails', { fault: 'logout', backup: CLEARED_BACKUP, logout: true }],
    ['no service address', { apiUrl: '', backup: CLEARED_BACKUP, logout: false }],
    ['the backup cannot be written', { fault: 'plugin:store|set', backup: ['plugin:store|load', 'set auth_sid=null'], logout: true }],
  ])('%s: the backup is cleared first, then the service, then the state', async (_name, c) => {
    const bed = testBed();
    const state = bed.settings.store;
    signIn(bed);
    state.setState({ user: USER, pendingTicket: { ...TICKET, source: 'settings' } });
    if (c.apiUrl !== undefined) state.getState().setServerSettings({ apiUrl: c.apiUrl });
    bed.history.getState().addRecord({ text: 'hello', timestamp: 1, action: 'pasted' });
    keepCoreSessionInStep(bed.settings);
    await flush();
    bed.core.calls.length = 0;
    if (c.fault) fail(bed, c.fault);

    await signOut({ settings: bed.settings, history: bed.history.getState(), report: bed.report });
    await flush();

    const trace = bed.core.calls.map(({ cmd, args }) =>
      cmd === 'plugin:store|set' ? `set ${String(args.key)}=${JSON.stringify(args.value)}` : cmd === 'log_from_frontend' ? String(args.message) : cmd,
    );
    // The settings store's own backup write of the cleared state follows unwaited.
    expect(trace.slice(0, trace.indexOf('set_auth_sid') + 1)).toEqual([
      'report tovi_logout',
      ...c.backup,
      ...(c.logout ? ['logout'] : []),
      '[Sync] Auth SID: none, UID: none',
      'set_auth_sid',
    ]);
    if (c.logout) expect(bed.core.calls.find((call) => call.cmd === 'logout')?.args).toMatchObject({ uid: 'u1', sid: 's1' });
    expect(bed.core.calls.find((call) => call.cmd === 'set_auth_sid')?.args).toEqual({ sid: null, uid: null });
    expect(state.getState()).toMatchObject({ server: { apiKey: null, sid: null, uid: null }, user: null, pendingTicket: null });
    expect(bed.history.getState().records).toEqual([]);
    expect(bed.reports).toEqual([['tovi_logout', {}]]);
  });
});
