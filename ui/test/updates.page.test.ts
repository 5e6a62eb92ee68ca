import type { Page } from 'playwright-core';
import { beforeEach, describe, expect, test } from 'vitest';

import en from '../src/i18n/locales/en.json';
import type { Call, FakeCore } from './fake-core';
import { pageHarness } from './harness';

const texts = en.settings.updates;
const UPDATE = { rid: 3, currentVersion: '0.1.20', version: '0.2.0', date: '2026-12-01', body: 'Faster paste', rawJson: {} };
const BYTES = 8;
const CHECK = 'plugin:updater|check';
const DOWNLOAD = 'plugin:updater|download';
const MINUTE = 60_000;

const card = (page: Page) => page.getByRole('dialog', { name: texts.restart_required_title });
const failedCard = (page: Page) => page.getByRole('dialog', { name: texts.download_failed });
const section = (page: Page) => page.getByRole('region', { name: texts.title });
const button = (scope: ReturnType<typeof card>, name: string) => scope.getByRole('button', { name, exact: true });
const dialogs = (core: FakeCore) => [...core.calls('plugin:dialog|ask'), ...core.calls('plugin:dialog|message')];

const upgradeReport = (action: string) => (call: Call) =>
  call.args.eventName === 'tovi_upgrade' && call.args.text === JSON.stringify({ action });

// The release is offered and its bytes arrive at once, in one chunk of the announced length.
function offerUpdate(core: FakeCore) {
  core.answer(CHECK, UPDATE);
  core.answer(DOWNLOAD, async (_args: unknown, call: Call) => {
    await core.sendOnChannel(call, 'onEvent', { event: 'Started', data: { contentLength: 100 } });
    await core.sendOnChannel(call, 'onEvent', { event: 'Progress', data: { chunkLength: 100 } });
    await core.sendOnChannel(call, 'onEvent', { event: 'Finished' });
    return BYTES;
  });
}

describe('updates', () => {
  const harness = pageHarness({ settingsFile: { onboarding_completed: true } });

  // The animation library hands opacity to the browser's own animations, which run on the real
  // timeline while it schedules them by the page's clock; once a test moves that clock forward they
  // would start in the future and the card would never finish leaving. Without them the library
  // animates everything by the page's clock.
  beforeEach(async () => {
    await harness.context.addInitScript(() => {
      delete (Element.prototype as Partial<Element>).animate;
    });
  });

  // On the settings page, so the section shows what the state is. The first check may come before
  // the test moves the clock on a slow machine, so the answers are scripted before the page opens.
  async function openMain() {
    const opened = await harness.openWindow('main', '/settings');
    await opened.core.waitForLog('[Sync] Hotkey sync OK');
    await expect.poll(() => section(opened.page).getByText('v0.1.20').count()).toBe(1);
    return opened;
  }

  test('the first silent check 5 s after start downloads with progress and shows the card', async () => {
    harness.core.answer(CHECK, UPDATE);
    const download = harness.core.defer(DOWNLOAD);
    const { page, core } = await openMain();
    // Only the main window looks for updates.
    await harness.openWindow('result');
    await harness.context.clock.fastForward(5_000);
    const call = await download.called;
    expect(call.args).toMatchObject({ rid: UPDATE.rid });
    await core.sendOnChannel(call, 'onEvent', { event: 'Started', data: { contentLength: 1000 } });
    await core.sendOnChannel(call, 'onEvent', { event: 'Progress', data: { chunkLength: 404 } });
    await expect.poll(() => section(page).getByText('40%').count()).toBe(1);
    await core.sendOnChannel(call, 'onEvent', { event: 'Progress', data: { chunkLength: 596 } });
    await expect.poll(() => section(page).getByText('99%').count()).toBe(1);
    await core.sendOnChannel(call, 'onEvent', { event: 'Finished' });
    download.resolve(BYTES);

    await expect.poll(() => card(page).isVisible()).toBe(true);
    expect(await card(page).textContent()).toContain('Version 0.2.0 has been installed. Restart to apply changes?');
    expect(await card(page).evaluate((element) => (element as HTMLElement).offsetWidth)).toBe(320);
    expect(dialogs(core)).toEqual([]);
    expect(core.calls(CHECK).map((check) => check.window)).toEqual(['main']);
  });

  test('a tray check while a check runs shows nothing', async () => {
    const check = harness.core.defer(CHECK);
    const { page, core } = await openMain();
    await page.clock.fastForward(5_000);
    await check.called;
    await expect.poll(() => section(page).getByRole('button', { name: texts.checking }).isDisabled()).toBe(true);
    await core.emit('check-for-updates');
    await expect
      .poll(() => harness.consoleLines('main').filter((line) => line.endsWith('Received check-for-updates event from tray')))
      .toHaveLength(1);
    check.resolve(null);
    await expect.poll(() => button(section(page), texts.check_update).isEnabled()).toBe(true);
    expect(core.calls(CHECK)).toHaveLength(1);
    expect(dialogs(core)).toEqual([]);
  });

  test('Cancel in the question leaves the update offered in the section, without the card', async () => {
    harness.core.answerOnce(CHECK, null);
    const { page, core } = await openMain();
    // The first silent check finds nothing; the user's check then finds the release.
    await page.clock.fastForward(5_000);
    await core.waitForCall(CHECK);
    await expect.poll(() => button(section(page), texts.check_update).isEnabled()).toBe(true);
    offerUpdate(core);
    core.answer('plugin:dialog|ask', false);
    await button(section(page), texts.check_update).click();
    await expect.poll(() => section(page).getByText('New version available: v0.2.0').count()).toBe(1);
    expect(await button(section(page), texts.download_install).isVisible()).toBe(true);
    expect(await card(page).count()).toBe(0);
    expect(core.calls(DOWNLOAD)).toEqual([]);

    await button(section(page), texts.download_install).click();
    await expect.poll(() => card(page).isVisible()).toBe(true);
    expect(core.calls(DOWNLOAD)).toHaveLength(1);
    await core.waitForCall('report_event', upgradeReport('download'));
  });

  test('a failed check the user asked for shows its text without the address', async () => {
    const { page, core } = await openMain();
    core.reject(CHECK, 'HTTP 404 for https://dl.example/tovi/latest.json, giving up');
    await button(section(page), texts.check_update).click();
    const shown = 'HTTP 404 for  giving up';
    await expect.poll(async () => (await section(page).getByRole('alert').textContent())?.trim()).toBe(shown);
    expect(core.calls('plugin:dialog|message').map((call) => call.args)).toEqual([
      { message: `Check for updates failed: ${shown}`, title: texts.error_title, kind: 'error' },
    ]);
  });

  test('"Restart Now" asks in the section, not on the card', async () => {
    offerUpdate(harness.core);
    const { page, core } = await openMain();
    await page.clock.fastForward(5_000);
    await expect.poll(() => card(page).isVisible()).toBe(true);

    core.answerOnce('plugin:dialog|ask', false);
    await button(section(page), texts.restart_now).click();
    const asked = await core.waitForCall('plugin:dialog|ask');
    expect(asked.args).toMatchObject({ title: texts.restart_required_title, noButtonLabel: texts.restart_later });
    expect(core.calls('plugin:updater|install')).toEqual([]);

    await button(card(page), texts.restart_now).click();
    await core.waitForCall('plugin:process|restart');
    expect(core.calls('plugin:dialog|ask')).toHaveLength(1);
    expect(core.calls('plugin:updater|install').map((call) => call.args)).toEqual([{ updateRid: UPDATE.rid, bytesRid: BYTES }]);
    await core.waitForCall('report_event', upgradeReport('restart'));
  });

  test('"Later" hides the card; 30 minutes on the update is found and downloaded again silently', async () => {
    offerUpdate(harness.core);
    const { page, core } = await openMain();
    await page.clock.fastForward(5_000);
    await expect.poll(() => card(page).isVisible()).toBe(true);

    await button(card(page), texts.restart_later).click();
    await expect.poll(() => card(page).count()).toBe(0);
    expect(await button(section(page), texts.check_update).isVisible()).toBe(true);

    await page.clock.fastForward(29 * MINUTE);
    expect(core.calls(CHECK)).toHaveLength(1);
    await page.clock.fastForward(1 * MINUTE);
    await expect.poll(() => card(page).isVisible()).toBe(true);
    expect(core.calls(CHECK)).toHaveLength(2);
    expect(core.calls(DOWNLOAD)).toHaveLength(2);
    expect(dialogs(core)).toEqual([]);
  });

  test('a silent download that stalls shows why in the section and on the card; the next check downloads again', async () => {
    const stalled = 'the update download stalled: no data came for 30 s';
    harness.core.answer(CHECK, UPDATE);
    harness.core.rejectOnce(DOWNLOAD, stalled);
    const { page, core } = await openMain();
    await page.clock.fastForward(5_000);
    await expect.poll(async () => (await failedCard(page).getByRole('alert').textContent())?.trim()).toBe(stalled);
    expect((await section(page).getByRole('alert').textContent())?.trim()).toBe(stalled);
    expect(dialogs(core)).toEqual([]);

    offerUpdate(core);
    await page.clock.fastForward(30 * MINUTE);
    await expect.poll(() => card(page).isVisible()).toBe(true);
    expect(await failedCard(page).count()).toBe(0);
    expect(core.calls(DOWNLOAD)).toHaveLength(2);
  });

  test('a restart that fails after the install is shown on the card, and the program runs on', async () => {
    const refused = 'restart failed: could not start the program again (/opt/tovi/tovi: Exec format error)';
    offerUpdate(harness.core);
    harness.core.reject('plugin:process|restart', refused);
    const { page, core } = await openMain();
    await page.clock.fastForward(5_000);
    await expect.poll(() => card(page).isVisible()).toBe(true);

    await button(card(page), texts.restart_now).click();
    await expect.poll(async () => (await card(page).getByRole('alert').textContent())?.trim()).toBe(refused);
    expect((await section(page).getByRole('alert').textContent())?.trim()).toBe(refused);
    expect(core.calls('plugin:process|restart')).toHaveLength(1);
    expect(core.calls('plugin:dialog|message').map((call) => call.args)).toEqual([
      { message: refused, title: texts.error_title, kind: 'error' },
    ]);
  });
});
