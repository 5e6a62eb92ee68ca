import { describe, expect, test } from 'vitest';

import en from '../src/i18n/locales/en.json';
import { openPaused, recordingStatus, reportNames, reports, settle } from './dictation-helpers';
import type { FakeCore } from './fake-core';
import { pageHarness } from './harness';

const harness = pageHarness({ settingsFile: { onboarding_completed: true } });

const tips = (core: FakeCore) => core.calls('show_feature_tip_cmd', 'main').map((call) => call.args.tipType);
const count = (core: FakeCore, command: string) => core.calls(command).length;

async function stopAsTheCoreDoes(core: FakeCore, seconds: number) {
  await core.emit('toast-status', 'processing');
  await core.emit('recording-stopped', seconds);
}

async function startRecording(core: FakeCore, toast: 'recording' | 'recording-handsfree') {
  await core.emit('toast-status', toast);
  await core.emit('recording-started');
}

// The main window alone: the toast's level bars would make six minutes of animation frames under
// the test clock take minutes. The toast's own seconds count is the countdown test's.
describe('the session limit', () => {
  test('hold: released once at 360 s, no tip, nothing after the core stopped it', async () => {
    const { core, advance } = await openPaused(harness, 'main');
    await startRecording(core, 'recording');
    await advance(359_000);
    await settle();
    expect(count(core, 'frontend_hotkey_released')).toBe(0);
    await advance(1000);
    await expect.poll(() => core.calls('frontend_hotkey_released').map((call) => call.window)).toEqual(['main']);
    // The core ends the recording as on a release of the key.
    await stopAsTheCoreDoes(core, 360.4);
    await advance(10_000);
    await settle();
    expect(count(core, 'frontend_hotkey_released')).toBe(1);
    expect(tips(core)).toEqual([]);
    expect(reports(core).find((r) => r.name === 'tovi_close')).toEqual({ name: 'tovi_close', data: { duration: 360.4 }, value: 360 });
  });

  test('hands-free: warned at 300 s, ended and toggled at 360 s, the tip dismissed once the toast hid', async () => {
    const { core, advance } = await openPaused(harness, 'main');
    await startRecording(core, 'recording-handsfree');
    await advance(299_000);
    await settle();
    expect(tips(core)).toEqual([]);
    await advance(1000);
    await expect.poll(() => tips(core)).toEqual(['recording-warning']);
    await advance(59_000);
    await settle();
    expect(count(core, 'frontend_hands_free_toggle')).toBe(0);
    await advance(1000);
    await expect.poll(() => core.calls('frontend_hands_free_toggle').map((call) => call.window)).toEqual(['main']);
    expect(tips(core)).toEqual(['recording-warning', 'recording-ended']);
    await stopAsTheCoreDoes(core, 360.1);
    expect(count(core, 'dismiss_feature_tip')).toBe(0);
    await core.emit('pipeline-complete', { action: 'pasted', text: 'done', language: 'en' });
    await core.emit('toast-status', 'hidden');
    await core.emit('toast-status', 'hidden');
    await settle();
    expect(core.calls('dismiss_feature_tip').map((call) => call.window)).toEqual(['main']);
  });

  test('hands-free from 301 s: no warning, still ended at 360 s', async () => {
    const { core, advance } = await openPaused(harness, 'main');
    await startRecording(core, 'recording');
    await advance(301_000);
    await core.emit('toast-status', 'recording-handsfree');
    await advance(59_000);
    await expect.poll(() => count(core, 'frontend_hands_free_toggle')).toBe(1);
    expect(tips(core)).toEqual(['recording-ended']);
  });
});

describe('the outcome of a recording', () => {
  test.each([
    [0.29, 'tovi_too_short', 0, 'idle'],
    [0.3, 'tovi_close', 0, 'processing'],
  ])('stopped after %s s: %s with value %s, status %s', async (seconds, event, value, status) => {
    const { pages, core } = await openPaused(harness, 'main', 'toast');
    await startRecording(core, 'recording');
    await core.emit('recording-stopped', seconds);
    await expect.poll(() => reportNames(core)).toEqual(['tovi_start', event]);
    expect(reports(core)[1]).toEqual({ name: event, data: { duration: seconds }, value });
    for (const page of [pages.main, pages.toast]) expect(await recordingStatus(page)).toBe(status);
  });

  test('a stop, then a pipeline error: tovi_close and the failed result, no tovi_error', async () => {
    const { pages, core } = await openPaused(harness, 'main', 'toast');
    await startRecording(core, 'recording');
    await core.emit('recording-stopped', 2.5);
    await core.emit('recording-error', 'HTTP request failed: connection refused');
    await core.emit('pipeline-complete', { action: 'error', text: 'HTTP request failed: connection refused', language: '', finally_selected_text: '' });
    await expect.poll(() => reportNames(core)).toEqual(['tovi_start', 'tovi_close', 'tovi_asr_result', 'recording_error']);
    expect(reports(core)[2]!.data).toMatchObject({ error: true, error_type: 'network' });
    expect(reports(core)[3]!.data).toMatchObject({ error_type: 'network_error', audio_duration: null });
    expect(await recordingStatus(pages.main)).toBe('error');
    // Not a microphone problem: the result window tells the user, the banner stays away.
    expect(await pages.main.locator('[data-notice]').count()).toBe(0);
  });

  test('a delivered text enters the history once, from the main window', async () => {
    const { pages, core } = await openPaused(harness, 'main', 'toast');
    await startRecording(core, 'recording');
    await core.emit('recording-stopped', 1.5);
    await core.emit('pipeline-complete', { action: 'pasted', text: 'Hello there.', original_text: 'hello there', audio_duration: 1500 });
    const stored = () =>
      pages.toast.evaluate(() => JSON.parse(localStorage.getItem('tovi-history-storage') ?? 'null')?.state.records ?? []);
    await expect.poll(stored).toHaveLength(1);
    expect((await stored())[0]).toMatchObject({ text: 'hello there', polishedText: 'Hello there.', duration: 1500, action: 'pasted' });
  });
});

describe('microphone problems in the banner', () => {
  test('a newer message replaces the shown one and gets its own 4 s', async () => {
    const { pages, core, advance } = await openPaused(harness, 'main', 'toast');
    const banner = pages.main.locator('[data-notice="error"]');
    await core.emit('recording-error', 'No input device found');
    await expect.poll(() => banner.textContent()).toBe(en.errors.no_input_device);
    await advance(3000);
    await core.emit('recording-error', 'Failed to build input stream: device busy');
    await expect.poll(() => banner.textContent()).toBe(en.errors.build_stream_error);
    await advance(3999);
    expect(await banner.count()).toBe(1);
    await advance(1);
    await expect.poll(() => banner.count()).toBe(0);
    // Only the main window shows it, and reports only the first failure since the page loaded.
    expect(await pages.toast.locator('[data-notice]').count()).toBe(0);
    expect(reports(core).map((r) => [r.name, r.data])).toEqual([
      ['tovi_error', { error: 'No input device found' }],
      ['recording_error', { error_type: 'mic_device_error', error_message: 'No input device found' }],
    ]);
  });
});

describe('faults', () => {
  test('the return to idle of a finished dictation leaves the next recording alone', async () => {
    const { pages, core, advance } = await openPaused(harness, 'main', 'toast');
    await startRecording(core, 'recording');
    await core.emit('recording-stopped', 1);
    await core.emit('pipeline-complete', { action: 'pasted', text: 'first' });
    await core.emit('toast-status', 'hidden');
    await advance(1500);
    await startRecording(core, 'recording');
    await advance(1000);
    expect(await recordingStatus(pages.main)).toBe('recording');
    await core.emit('recording-error', 'No input device found');
    await advance(4000);
    expect(await recordingStatus(pages.main)).toBe('error');
  });

  test('a late cancel does not hide the pill of the recording that runs now', async () => {
    const { pages, core } = await openPaused(harness, 'main', 'toast');
    core.visible.set('toast', true);
    await startRecording(core, 'recording');
    // The core sends "recording-cancelled" before it hides the pill; by the time a page's request
    // to hide it arrives, the user may have started the next recording.
    let nextStarted!: () => void;
    const started = new Promise<void>((resolve) => (nextStarted = resolve));
    core.answer('hide_toast_window', async () => {
      await started;
      core.visible.set('toast', false);
      await core.emit('toast-status', 'hidden');
      return null;
    });
    await core.emit('recording-cancelled');
    await core.emit('toast-status', 'hidden');
    core.visible.set('toast', true);
    await startRecording(core, 'recording');
    nextStarted();
    await settle();
    expect(core.calls('hide_toast_window')).toEqual([]);
    expect(core.visible.get('toast')).toBe(true);
    expect(await pages.toast.getByText(en.toast.listening).count()).toBe(1);
    for (const page of [pages.main, pages.toast]) expect(await recordingStatus(page)).toBe('recording');
  });
});
