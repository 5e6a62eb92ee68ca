import { describe, expect, test } from 'vitest';

import en from '../src/i18n/locales/en.json';
import { openPaused, settle } from './dictation-helpers';
import { pageHarness } from './harness';

const harness = pageHarness({ settingsFile: { onboarding_completed: true } });

const dismissals = () => harness.core.calls('dismiss_login_prompt').length;

describe('login prompt', () => {
  test('goes away 5 s after the last "shown", not before the first', async () => {
    const { core, advance } = await openPaused(harness, 'login-prompt');
    await advance(10_000);
    await settle();
    expect(dismissals()).toBe(0);
    await core.emitTo('login-prompt', 'login-prompt-shown');
    await advance(4000);
    await core.emitTo('login-prompt', 'login-prompt-shown');
    await advance(4999);
    await settle();
    expect(dismissals()).toBe(0);
    await advance(1);
    await expect.poll(dismissals).toBe(1);
    expect(harness.consoleLines('login-prompt')).toContain('log: [LoginPrompt] Shown event received, restarting auto-dismiss timer');
  });

  test('Sign In reports, asks the main window for the sign-in, then dismisses; the countdown is over', async () => {
    const { pages, core, advance } = await openPaused(harness, 'main', 'login-prompt');
    const page = pages['login-prompt'];
    await core.emitTo('login-prompt', 'login-prompt-shown');
    const emitted = core.defer('plugin:event|emit');
    await page.getByRole('button', { name: en.toast.login }).click();
    const emit = await emitted.called;
    expect(emit).toMatchObject({ window: 'login-prompt', args: { event: 'open-settings-login' } });
    await expect.poll(() => core.calls('report_event', 'login-prompt').map((c) => [c.args.eventName, c.args.text])).toEqual([
      ['tovi_login_attempt', '{"source":"login_prompt"}'],
    ]);
    await settle();
    expect(dismissals()).toBe(0);
    emitted.resolve(null);
    await expect.poll(dismissals).toBe(1);
    await advance(10_000);
    await settle();
    expect(dismissals()).toBe(1);
  });

  test('a failed request for the sign-in still dismisses; the cross dismisses', async () => {
    const { pages, core } = await openPaused(harness, 'main', 'login-prompt');
    const page = pages['login-prompt'];
    core.rejectOnce('plugin:event|emit', 'event system gone');
    await page.getByRole('button', { name: en.toast.login }).click();
    await expect.poll(dismissals).toBe(1);
    expect(harness.consoleLines('login-prompt')).toContain('error: [LoginPrompt] Failed to emit open-settings-login: event system gone');
    await page.getByRole('button', { name: en.common.close }).click();
    await expect.poll(dismissals).toBe(2);
  });

  test('draws the card on a transparent page', async () => {
    const { pages } = await openPaused(harness, 'login-prompt');
    const page = pages['login-prompt'];
    expect(await page.getByRole('heading').innerText()).toBe(en.toast.logged_out_title);
    expect(await page.getByText(en.toast.logged_out_desc).count()).toBe(1);
    expect(await page.evaluate(() => getComputedStyle(document.documentElement).backgroundColor)).toBe('rgba(0, 0, 0, 0)');
  });
});
