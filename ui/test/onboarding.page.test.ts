import { createDecipheriv } from 'node:crypto';
import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';

import en from '../src/i18n/locales/en.json';
import type { Call, FakeCore } from './fake-core';
import { authPayloadKeyDefine } from '../vite.config';
import { pageHarness } from './harness';

const SETTINGS_KEY = 'tovi-settings-storage';
// The key the bundle was built with.
const AUTH_PAYLOAD_KEY: string = JSON.parse(authPayloadKeyDefine().__TOVI_AUTH_PAYLOAD_KEY__!);
const TICKET = { ticketId: 'tk-8', ticketSecret: 'tsecret-8' };
const SID = 'sid-onb-1';
const UID = 'uid-onb-1';
const LINK = 'qorn-tovi://auth?status=ok';
// A terminal id already in the file: no report writes "settings.json" behind the test's back.
const FILE = { terminal_id: '5b0f3a4e-8c1d-4e2f-9a6b-7c8d9e0f1a2b' };

const stepOf = (page: Page) => page.locator('[data-page="onboarding"]').getAttribute('data-step').then(Number);
const storedState = (page: Page) =>
  page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? 'null')?.state ?? null, SETTINGS_KEY);
const reports = (core: FakeCore) =>
  core.calls('report_event', 'onboarding').map((call) => [call.args.eventName, JSON.parse(String(call.args.text))]);
const flagWrites = (core: FakeCore) =>
  core.calls('plugin:store|set').filter((call) => call.args.key === 'onboarding_completed');
const settle = () => new Promise((resolve) => setTimeout(resolve, 200));

// Every screen's way forward is its primary button (the screens of steps 3 to 8 have others too).
const passStep = (page: Page) => page.locator('.onboarding-screen .onboarding-button-primary').click();

// Answers `command` at once, except the calls `held` picks: those wait until the test releases them.
function hold(core: FakeCore, command: string, held: (call: Call) => boolean) {
  let release!: () => void;
  const gate = new Promise<void>((resolve) => (release = resolve));
  core.answer(command, async (_args: unknown, call: Call) => {
    if (held(call)) await gate;
    return null;
  });
  return release;
}

describe('onboarding flow', () => {
  const harness = pageHarness({ settingsFile: FILE });

  async function signedInAtOpen() {
    await harness.context.addInitScript(
      ([key, server]) => localStorage.setItem(key, JSON.stringify({ state: { server }, version: 2 })),
      [SETTINGS_KEY, { apiKey: SID, sid: SID, uid: UID }] as const,
    );
  }

  test('signed in at open: step 2 comes only once "settings.json" is saved with the flag', async () => {
    await signedInAtOpen();
    const release = hold(harness.core, 'plugin:store|save', () => harness.core.settingsFile.get('onboarding_completed') === true);
    const { page, core } = await harness.openWindow('onboarding');
    await expect.poll(() => flagWrites(core).map((call) => call.args.value)).toEqual([true]);
    await settle();
    expect(await stepOf(page)).toBe(1);
    release();
    await expect.poll(() => stepOf(page)).toBe(2);
    expect(await page.getByText(en.onboarding.privacy.title).count()).toBe(1);
  });

  test('a failed save says so and keeps step 1; the button then retries and moves on', async () => {
    await signedInAtOpen();
    let saves = 0;
    harness.core.answer('plugin:store|save', () => {
      if (harness.core.settingsFile.get('onboarding_completed') === true && ++saves === 1) throw 'disk full';
      return null;
    });
    const { page, core } = await harness.openWindow('onboarding');
    await expect.poll(() => page.getByRole('alert').textContent()).toBe(en.hotwords.save_failed);
    expect(await stepOf(page)).toBe(1);
    await page.getByRole('button', { name: en.onboarding.login.palvex_login }).click();
    await expect.poll(() => stepOf(page)).toBe(2);
    expect(flagWrites(core)).toHaveLength(2);
    expect(core.calls('get_auth_ticket')).toEqual([]);
  });

  test.each([
    ['step 1', false, 1],
    ['step 2', true, 2],
  ])('the header × on %s reports before it closes and writes nothing', async (_name, signedIn, step) => {
    if (signedIn) await signedInAtOpen();
    harness.core.visible.set('onboarding', true);
    const { page, core } = await harness.openWindow('onboarding');
    await expect.poll(() => stepOf(page)).toBe(step);
    await expect.poll(() => reports(core).map(([name]) => name)).toContain('tovi_show_guide');
    const writesBefore = core.calls('plugin:store|set').length;
    const release = hold(core, 'report_event', (call) => call.args.eventName === 'tovi_pass_guide');
    await page.getByRole('button', { name: '关闭' }).click();
    await core.waitForCall('report_event', (call) => call.args.eventName === 'tovi_pass_guide');
    await settle();
    expect(core.calls('plugin:window|close')).toEqual([]);
    release();
    await core.waitForCall('plugin:window|close', (call) => call.args.label === 'onboarding');
    expect(reports(core).at(-1)).toEqual(['tovi_pass_guide', { step }]);
    expect((await storedState(page)).onboardingCompleted).toBe(true);
    expect(core.calls('plugin:store|set').length).toBe(writesBefore);
    // Closed on step 1 the onboarding comes again at the next start; from step 2 on it does not.
    expect(core.settingsFile.get('onboarding_completed')).toBe(step > 1 ? true : undefined);
    expect(core.calls('plugin:event|emit', 'onboarding')).toEqual([]);
  });

  test('back is offered from step 3 on and leads to step 2, never to step 1', async () => {
    await signedInAtOpen();
    const { page } = await harness.openWindow('onboarding');
    const backButton = page.getByRole('button', { name: '返回上一页' });
    await expect.poll(() => stepOf(page)).toBe(2);
    expect(await backButton.count()).toBe(0);
    await passStep(page);
    await expect.poll(() => stepOf(page)).toBe(3);
    await backButton.click();
    await expect.poll(() => stepOf(page)).toBe(2);
    expect(await backButton.count()).toBe(0);
  });

  test('the header shows the phase and the progress of each step', async () => {
    await signedInAtOpen();
    const { page } = await harness.openWindow('onboarding');
    const current = () => page.locator('[aria-current="step"]').textContent();
    const progress = () => page.getByRole('progressbar').getAttribute('aria-valuenow');
    await expect.poll(() => stepOf(page)).toBe(2);
    expect([await current(), await progress()]).toEqual([en.onboarding.steps.permissions, '22']);
    for (let step = 3; step <= 9; ++step) {
      await passStep(page);
      await expect.poll(() => stepOf(page)).toBe(step);
    }
    expect([await current(), await progress()]).toEqual([en.onboarding.steps.try, '100']);
    expect(await page.getByText(en.onboarding.v2.multilingual.title).count()).toBe(1);
    // Local images, each row's items four times.
    const flags = page.locator('img.languages-flag');
    expect(await flags.count()).toBe(2 * 4 * 12);
    expect(await flags.evaluateAll((images) => images.every((image) => (image as HTMLImageElement).naturalWidth > 0))).toBe(true);
    // The Arabic sample reads right to left: its full stop stands left of its first letter.
    const arabic = page.locator('.languages-card', { hasText: en.onboarding.v2.multilingual.dialects.yunnan }).first().locator('span');
    const stopLeftOfStart = await arabic.evaluate((sample) => {
      const text = sample.firstChild!;
      const leftOf = (index: number) => {
        const letter = document.createRange();
        letter.setStart(text, index);
        letter.setEnd(text, index + 1);
        return letter.getBoundingClientRect().left;
      };
      return leftOf(text.textContent!.length - 1) < leftOf(0);
    });
    expect(stopLeftOfStart).toBe(true);
  });

  test('Continue on step 9 completes: every window learns it, and the report is answered before the close', async () => {
    await signedInAtOpen();
    const main = await harness.openWindow('main');
    await main.core.waitForLog('[Sync] Window init: label=main, isMainWindow=true');
    const { page, core } = await harness.openWindow('onboarding');
    await expect.poll(() => stepOf(page)).toBe(2);
    for (let step = 3; step <= 9; ++step) {
      await passStep(page);
      await expect.poll(() => stepOf(page)).toBe(step);
    }
    const release = hold(core, 'report_event', (call) => call.args.eventName === 'tovi_complete_guide');
    await passStep(page);
    await core.waitForCall('report_event', (call) => call.args.eventName === 'tovi_complete_guide');
    await expect.poll(async () => (await storedState(main.page)).onboardingCompleted).toBe(true);
    expect(core.calls('plugin:event|emit', 'onboarding').map((call) => call.args)).toEqual([
      { event: 'onboarding-completed', payload: { completed: true } },
    ]);
    await settle();
    expect(core.calls('plugin:window|close')).toEqual([]);
    release();
    await core.waitForCall('plugin:window|close', (call) => call.args.label === 'onboarding');
    expect(reports(core).at(-1)).toEqual(['tovi_complete_guide', { step: 9 }]);
    expect(core.settingsFile.get('onboarding_completed')).toBe(true);
  });

  test.each([
    ['visible at open', true, [['tovi_show_guide', { source: 'mount' }]]],
    ['hidden at open', false, [['tovi_show_guide', { source: 'focus' }]]],
  ])('shown once per opening: %s', async (_name, visible, expected) => {
    harness.core.visible.set('onboarding', visible);
    const { page, core } = await harness.openWindow('onboarding');
    await core.waitForCall('plugin:window|is_visible');
    await settle();
    if (!visible) {
      expect(reports(core)).toEqual([]);
      for (let focus = 0; focus < 2; ++focus) await page.evaluate(() => window.dispatchEvent(new FocusEvent('focus')));
    }
    await expect.poll(() => reports(core)).toEqual(expected);
    await page.evaluate(() => window.dispatchEvent(new FocusEvent('focus')));
    await settle();
    expect(reports(core)).toEqual(expected);
  });

  test('onboarding mode is on while the page is open and off when it goes', async () => {
    const { page, core } = await harness.openWindow('onboarding');
    await expect.poll(() => core.calls('set_onboarding_mode').map((call) => call.args.enabled)).toEqual([true]);
    await page.goto('about:blank');
    await expect.poll(() => core.calls('set_onboarding_mode').map((call) => call.args.enabled)).toEqual([true, false]);
  });

  test('the header moves the window, except from its buttons, which minimise and maximise', async () => {
    const { page, core } = await harness.openWindow('onboarding');
    await page.locator('.onboarding-phases').click();
    expect((await core.waitForCall('plugin:window|start_dragging')).args).toEqual({ label: 'onboarding' });
    await page.getByRole('button', { name: '最小化' }).click();
    await page.getByRole('button', { name: '最大化' }).click();
    await core.waitForCall('plugin:window|toggle_maximize');
    expect(core.windowOperations.filter(({ label }) => label === 'onboarding').map(({ operation }) => operation)).toEqual(
      expect.arrayContaining(['start_dragging', 'minimize', 'toggle_maximize']),
    );
    expect(core.calls('plugin:window|start_dragging')).toHaveLength(1);
  });

  test('a window opened hidden builds its screen only once it is seen', async () => {
    // As the program starts when the onboarding is done: the window stays hidden, its page runs.
    await harness.context.addInitScript(() => {
      let state: DocumentVisibilityState = 'hidden';
      Object.defineProperty(document, 'visibilityState', { get: () => state });
      (window as unknown as { showWindow: () => void }).showWindow = () => {
        state = 'visible';
        document.dispatchEvent(new Event('visibilitychange'));
      };
    });
    const { page, core } = await harness.openWindow('onboarding');
    await core.waitForCall('set_onboarding_mode');
    await settle();
    const built = () => page.locator('.onboarding-screen').evaluate((screen) => screen.childElementCount);
    expect(await built()).toBe(0);
    await page.evaluate(() => (window as unknown as { showWindow: () => void }).showWindow());
    await expect.poll(built).toBeGreaterThan(0);
  });

  test('a short window draws its screens smaller', async () => {
    const { page } = await harness.openWindow('onboarding');
    const zoom = () => page.locator('.onboarding-screen').evaluate((element) => getComputedStyle(element).zoom);
    await page.setViewportSize({ width: 960, height: 639 });
    await expect.poll(zoom).toBe('0.85');
    await page.setViewportSize({ width: 960, height: 640 });
    await expect.poll(zoom).toBe('1');
  });
});

describe('onboarding sign-in', () => {
  const harness = pageHarness({ settingsFile: FILE });
  const clock = () => harness.context.clock;
  const text = en.settings.account;
  const signInButton = (page: Page) => page.getByRole('button', { name: en.onboarding.login.palvex_login });
  const pill = (page: Page) => page.locator('[data-sign-in="connecting"]');
  const codeBox = (page: Page) => page.getByPlaceholder(text.manual_auth_placeholder);

  async function openAndSignIn(version?: string) {
    harness.core.answer('get_auth_ticket', TICKET);
    const opened = await harness.openWindow('onboarding');
    await opened.core.waitForCall('set_onboarding_mode');
    if (version !== undefined) opened.core.answer('plugin:app|version', version);
    await signInButton(opened.page).click();
    await opened.core.waitForCall('plugin:opener|open_url');
    await expect.poll(() => pill(opened.page).count()).toBe(1);
    return opened;
  }

  test('the code box comes after 5 s; Enter sends the trimmed code, which passes the step', async () => {
    // The version is asked when Sign In is pressed; an empty answer counts as unknown.
    const { page, core } = await openAndSignIn('');
    const url = new URL(String(core.calls('plugin:opener|open_url')[0]!.args.url));
    expect(url.searchParams.get('ticketId')).toBe(TICKET.ticketId);
    const decipher = createDecipheriv('aes-128-ecb', Buffer.from(AUTH_PAYLOAD_KEY), null);
    const payload = Buffer.concat([decipher.update(url.searchParams.get('payload')!, 'base64'), decipher.final()]).toString();
    expect(JSON.parse(payload)).toMatchObject({ name: 'Palvex Tovi', version: '1.0.0' });
    expect((await storedState(page)).pendingTicket).toEqual({ ...TICKET, source: 'onboarding' });
    await clock().runFor(4_000);
    expect(await codeBox(page).count()).toBe(0);
    await clock().runFor(1_500);
    await expect.poll(() => codeBox(page).count()).toBe(1);
    // A blank code does nothing.
    await codeBox(page).press('Enter');
    await settle();
    expect(core.calls('manual_auth')).toEqual([]);
    core.answer('manual_auth', { status: 'success', sid: SID, uid: UID });
    await codeBox(page).fill('  c0de ');
    await codeBox(page).press('Enter');
    await expect.poll(() => stepOf(page)).toBe(2);
    expect(core.calls('manual_auth').map((call) => call.args.encryptedPayload)).toEqual(['c0de']);
    expect(reports(core).filter(([name]) => name !== 'tovi_show_guide')).toEqual(
      ['tovi_login_attempt', 'tovi_login_ticket', 'tovi_login_browser', 'tovi_login_manual_show', 'tovi_manual_auth_attempt', 'tovi_manual_auth_success'].map(
        (name) => [name, { source: 'onboarding' }],
      ),
    );
    expect(core.settingsFile.get('onboarding_completed')).toBe(true);
  });

  test('a sign-in completed by the main window passes the step, and no box comes', async () => {
    const main = await harness.openWindow('main');
    await main.core.waitForLog('[Sync] Window init: label=main, isMainWindow=true');
    main.core.answer('check_auth_status', { status: 'success', sid: SID, uid: UID });
    const { page, core } = await openAndSignIn();
    await core.emitTo('main', 'deep-link://new-url', [LINK]);
    await expect.poll(() => stepOf(page)).toBe(2);
    expect((await storedState(page)).server).toMatchObject({ apiKey: SID, uid: UID });
    await clock().runFor(6_000);
    expect(reports(core).map(([name]) => name)).not.toContain('tovi_login_manual_show');
    expect(core.settingsFile.get('onboarding_completed')).toBe(true);
  });

  test('after 120 s without a session the button comes back and the ticket stays', async () => {
    const { page } = await openAndSignIn();
    await clock().runFor(6_000);
    await expect.poll(() => codeBox(page).count()).toBe(1);
    await clock().runFor(115_000);
    await expect.poll(() => signInButton(page).count()).toBe(1);
    expect(await codeBox(page).count()).toBe(0);
    expect((await storedState(page)).pendingTicket).toEqual({ ...TICKET, source: 'onboarding' });
    expect(await stepOf(page)).toBe(1);
  });

  test('the × over the connecting pill cancels and drops the pending ticket', async () => {
    const { page } = await openAndSignIn();
    await pill(page).hover();
    await page.getByRole('button', { name: en.common.cancel }).click();
    await expect.poll(() => signInButton(page).count()).toBe(1);
    expect((await storedState(page)).pendingTicket).toBeNull();
    await clock().runFor(6_000);
    expect(await codeBox(page).count()).toBe(0);
  });

  test('a ticket request that fails shows the network banner for 4 s', async () => {
    harness.core.reject('get_auth_ticket', 'HTTP request failed: timeout');
    const { page } = await harness.openWindow('onboarding');
    await signInButton(page).click();
    await expect.poll(() => page.getByRole('alert').textContent()).toBe(text.network_error);
    expect(await signInButton(page).count()).toBe(1);
    await clock().runFor(3_500);
    expect(await page.getByRole('alert').count()).toBe(1);
    await clock().runFor(600);
    await expect.poll(() => page.getByRole('alert').count()).toBe(0);
  });

  test('the terms line opens the terms and privacy pages in the browser', async () => {
    const { page, core } = await harness.openWindow('onboarding');
    await page.getByRole('link', { name: 'Terms of Service' }).click();
    await page.getByRole('link', { name: 'Privacy Policy' }).click();
    await expect.poll(() => core.calls('plugin:opener|open_url').map((call) => new URL(String(call.args.url)).pathname)).toEqual([
      '/qorn-user-policy',
      '/qorn-private-policy',
    ]);
  });
});
