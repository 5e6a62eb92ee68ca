import type { Page } from 'playwright-core';
import { afterEach, describe, expect, test } from 'vitest';

import en from '../src/i18n/locales/en.json';
import { WINDOW_LABELS } from './fake-core';
import { pageHarness, type OpenWindow } from './harness';

const SETTINGS_KEY = 'tovi-settings-storage';
const text = en.settings.account;
const TICKET = { ticketId: 'tk-31', ticketSecret: 'tsecret-5d1e' };
const SID = 'sid-7f3a90';
const UID = 'uid-92c1b4';
const USER = { id: UID, name: 'Mei Lin', email: 'mei.lin@example.com', isPremium: false, createdAt: '2026-01-01' };
const SIGNED_IN = { status: 'success', sid: SID, uid: UID };
const LINK = 'qorn-tovi://auth?status=ok&token=tok-44&sid=x';

const storedState = (page: Page) =>
  page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? 'null')?.state ?? null, SETTINGS_KEY);

describe('account section', () => {
  const harness = pageHarness({ settingsFile: { onboarding_completed: true } });
  const clock = () => harness.context.clock;

  // No console line and no debug-log line of any window shows a credential, the ticket secret, the
  // user's name or e-mail.
  afterEach(() => {
    const lines = [...WINDOW_LABELS.flatMap((label) => harness.consoleLines(label)), ...harness.core.logLines()];
    const leaks = lines.filter((line) => [SID, UID, TICKET.ticketSecret, USER.name, USER.email].some((secret) => line.includes(secret)));
    expect(leaks).toEqual([]);
  });

  async function openSettings(path = '/settings'): Promise<OpenWindow> {
    harness.core.answer('get_auth_ticket', TICKET);
    harness.core.answer('get_user_info', USER);
    const opened = await harness.openWindow('main', path);
    await opened.core.waitForLog('[Sync] Window init: label=main, isMainWindow=true');
    return opened;
  }

  // A second window that shares local storage with the main window.
  async function openSecondWindow() {
    const { page, core } = await harness.openWindow('result');
    await core.waitForLog('[Sync] Hotkey skipped: not main window (label=result)');
    return page;
  }

  async function startSignIn(page: Page, core: OpenWindow['core']) {
    await page.getByRole('button', { name: text.sign_in }).click();
    await core.waitForCall('plugin:opener|open_url');
    await expect.poll(() => page.getByRole('button', { name: text.connecting }).count()).toBe(1);
  }

  const deepLink = (url: string) => harness.core.emitTo('main', 'deep-link://new-url', [url]);
  const accountState = (page: Page) => page.locator('[data-account]').first().getAttribute('data-account');
  const codeBox = (page: Page) => page.getByPlaceholder(text.manual_auth_placeholder);

  test('Sign In opens the authorize page and offers the code box after 5 s', async () => {
    const { page, core } = await openSettings();
    await startSignIn(page, core);
    const url = new URL(String(core.calls('plugin:opener|open_url')[0]!.args.url));
    expect(url.pathname).toBe('/authorize');
    expect(url.searchParams.get('ticketId')).toBe(TICKET.ticketId);
    expect(url.searchParams.get('redirect_uri')).toBe('qorn-tovi://auth');
    await clock().runFor(4_000);
    expect(await codeBox(page).count()).toBe(0);
    await clock().runFor(1_500);
    await expect.poll(() => codeBox(page).count()).toBe(1);
    expect(await codeBox(page).evaluate((input) => input === document.activeElement)).toBe(true);
    // The button cancels: the box goes, and so does the ticket.
    await page.getByRole('button', { name: text.connecting }).click();
    await expect.poll(() => codeBox(page).count()).toBe(0);
    expect((await storedState(page)).pendingTicket).toBeNull();
  });

  test('a link before 5 s signs in, so no box comes; every window follows', async () => {
    const { page, core } = await openSettings();
    const second = await openSecondWindow();
    core.answer('check_auth_status', SIGNED_IN);
    await startSignIn(page, core);
    await deepLink(LINK);
    await expect.poll(() => accountState(page)).toBe('signed-in');
    await clock().runFor(6_000);
    expect(await codeBox(page).count()).toBe(0);
    expect(await page.getByText(USER.email).count()).toBe(1);
    expect((await core.waitForCall('check_auth_status')).args).toMatchObject(TICKET);
    await expect.poll(async () => (await storedState(second))?.server.apiKey).toBe(SID);
    expect((await storedState(page)).pendingTicket).toBeNull();
    await expect.poll(() => core.calls('set_auth_sid', 'main').at(-1)?.args).toEqual({ sid: SID, uid: UID });
    await expect.poll(() => core.calls('report_event', 'main').map((call) => call.args.eventName)).toContain('tovi_login_success');
    expect(core.calls('report_event', 'result')).toEqual([]);
  });

  test.each([
    ['after the 120 s give-up', 'give-up'],
    ['after every page reloaded', 'reload'],
  ])('a link %s still signs in', async (_name, interruption) => {
    const { page, core } = await openSettings();
    core.answer('check_auth_status', SIGNED_IN);
    await startSignIn(page, core);
    if (interruption === 'give-up') {
      await clock().runFor(121_000);
      await expect.poll(() => page.getByRole('button', { name: text.sign_in }).count()).toBe(1);
    } else {
      await page.reload();
      await expect.poll(() => core.listenerCount('deep-link://new-url', 'main')).toBe(1);
    }
    await deepLink(LINK);
    await expect.poll(() => accountState(page)).toBe('signed-in');
    expect((await storedState(page)).server).toEqual({ apiKey: SID, sid: SID, uid: UID });
  });

  test.each([
    ['a link that is not a sign-in return', 'qorn-tovi://settings/open', true],
    ['a sign-in link while no ticket is pending', LINK, false],
  ])('%s changes nothing', async (_name, link, pending) => {
    const { page, core } = await openSettings();
    if (pending) await startSignIn(page, core);
    await deepLink(link);
    if (!pending)
      await expect
        .poll(() => harness.consoleLines('main').some((l) => l.includes('[DeepLink] ❌ Standard Flow failed: No pending ticket found locally.')))
        .toBe(true);
    await new Promise((resolve) => setTimeout(resolve, 200));
    expect(core.calls('check_auth_status')).toEqual([]);
    expect((await storedState(page))?.server?.apiKey ?? null).toBeNull();
    expect(await page.getByRole('button', { name: pending ? text.connecting : text.sign_in }).count()).toBe(1);
  });

  test('"waiting" keeps the page connecting with the code box there to finish', async () => {
    const { page, core } = await openSettings();
    core.answer('check_auth_status', { status: 'waiting', sid: null, uid: null });
    await startSignIn(page, core);
    await clock().runFor(5_500);
    await expect.poll(() => codeBox(page).count()).toBe(1);
    await deepLink(LINK);
    await core.waitForCall('check_auth_status');
    await new Promise((resolve) => setTimeout(resolve, 200));
    expect(await page.getByRole('button', { name: text.connecting }).count()).toBe(1);
    expect(await codeBox(page).count()).toBe(1);

    // The pasted code then finishes it; a refused one first says why and keeps the box.
    const alerts: string[] = [];
    page.on('dialog', (dialog) => void (alerts.push(dialog.message()), dialog.accept()));
    core.answerOnce('manual_auth', { status: 'expired', sid: null, uid: null });
    core.answerOnce('manual_auth', SIGNED_IN);
    await codeBox(page).fill('  code-1  ');
    await page.getByRole('button', { name: text.manual_auth_confirm }).click();
    await expect.poll(() => alerts).toEqual(['Authorization failed: Authorization code has expired']);
    expect(await codeBox(page).inputValue()).toBe('  code-1  ');
    await page.getByRole('button', { name: text.manual_auth_confirm }).click();
    await expect.poll(() => accountState(page)).toBe('signed-in');
    expect(core.calls('manual_auth').map((call) => call.args.encryptedPayload)).toEqual(['code-1', 'code-1']);
  });

  test('an expiry after a sign-in by link: the backup is cleared first and nobody comes back signed in', async () => {
    const { page, core } = await openSettings();
    const second = await openSecondWindow();
    core.answer('check_auth_status', SIGNED_IN);
    await startSignIn(page, core);
    await deepLink(LINK);
    await expect.poll(async () => (await storedState(second))?.server.apiKey).toBe(SID);
    await expect.poll(() => core.settingsFile.get('auth_sid')).toBe(SID);
    await expect.poll(() => core.calls('get_user_info')).toHaveLength(1);
    await new Promise((resolve) => setTimeout(resolve, 200));

    const savesBefore = core.calls('plugin:store|save').length;
    const save = core.defer('plugin:store|save');
    await core.emitTo('main', 'auth-expired');
    await expect.poll(() => core.calls('plugin:store|save').length).toBe(savesBefore + 1);
    expect(core.settingsFile.get('auth_sid')).toBeNull();
    expect((await storedState(page)).server.apiKey).toBe(SID);
    save.resolve(null);
    for (const each of [page, second]) await expect.poll(async () => (await storedState(each)).server.apiKey).toBeNull();
    await expect.poll(() => core.calls('set_auth_sid', 'main').at(-1)?.args).toEqual({ sid: null, uid: null });
    await expect.poll(() => accountState(page)).toBe('signed-out');
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect((await storedState(second)).server.apiKey).toBeNull();
    expect((await storedState(page)).user).toBeNull();
    expect(core.calls('set_auth_sid', 'main').at(-1)?.args).toEqual({ sid: null, uid: null });
  });

  test.each([
    ['a user with name and e-mail', USER, USER.name, USER.email],
    ['a user without a name', { ...USER, name: null }, text.default_user, USER.email],
    ['a user without an e-mail', { ...USER, email: null }, USER.name, null],
  ])('%s, then Sign Out', async (_name, user, shownName, shownEmail) => {
    await harness.context.addInitScript(
      ([key, state]) => localStorage.setItem(key, JSON.stringify({ state, version: 2 })),
      [SETTINGS_KEY, { server: { apiKey: SID, sid: SID, uid: UID }, user: null }] as const,
    );
    harness.core.answer('get_user_info', user);
    const { page, core } = await harness.openWindow('main', '/settings');
    await expect.poll(() => page.locator('.account-name').first().textContent()).toBe(shownName);
    expect(await page.locator('.account-detail').count()).toBe(shownEmail ? 1 : 0);
    if (shownEmail) expect(await page.locator('.account-detail').textContent()).toBe(shownEmail);

    await page.getByRole('button', { name: text.sign_out }).click();
    await expect.poll(() => accountState(page)).toBe('signed-out');
    expect(core.calls('logout')[0]?.args).toMatchObject({ uid: UID, sid: SID });
    await expect.poll(() => core.calls('set_auth_sid', 'main').at(-1)?.args).toEqual({ sid: null, uid: null });
    expect(core.settingsFile.get('auth_sid')).toBeNull();
  });

  test('"autoLogin=true" starts the sign-in once per page, and drops the query', async () => {
    const { page, core } = await openSettings('/settings?autoLogin=true');
    await core.waitForCall('plugin:opener|open_url');
    await expect.poll(() => new URL(page.url()).search).toBe('');
    await page.getByRole('button', { name: text.connecting }).click();

    // The login prompt asks again: the open page starts a sign-in on the event at once. The
    // navigation to "?autoLogin=true" follows once the main window is shown; cancelled before
    // that, it finds the page idle, and still starts nothing: it is not this page's first.
    const entries = await page.evaluate(() => history.length);
    const shown = core.defer('show_main_window');
    await core.emitTo('main', 'open-settings-login');
    await expect.poll(() => core.calls('get_auth_ticket')).toHaveLength(2);
    await expect.poll(() => page.getByRole('button', { name: text.connecting }).count()).toBe(1);
    await page.getByRole('button', { name: text.connecting }).click();
    await shown.called;
    shown.resolve(null);
    // The navigation added its entry, and the page dropped the query from it.
    await expect.poll(() => page.evaluate(() => history.length)).toBe(entries + 1);
    await expect.poll(() => new URL(page.url()).search).toBe('');
    await new Promise((resolve) => setTimeout(resolve, 200));
    expect(core.calls('get_auth_ticket')).toHaveLength(2);
    expect(await page.getByRole('button', { name: text.sign_in }).count()).toBe(1);
  });

  test('"autoLogin=true" with a session stored starts nothing', async () => {
    await harness.context.addInitScript(
      ([key, state]) => localStorage.setItem(key, JSON.stringify({ state, version: 2 })),
      [SETTINGS_KEY, { server: { apiKey: SID, sid: SID, uid: UID } }] as const,
    );
    const { page, core } = await openSettings('/settings?autoLogin=true');
    await expect.poll(() => new URL(page.url()).search).toBe('');
    await core.emitTo('main', 'open-settings-login');
    await core.waitForCall('show_main_window');
    await new Promise((resolve) => setTimeout(resolve, 200));
    expect(core.calls('get_auth_ticket')).toEqual([]);
  });
});
