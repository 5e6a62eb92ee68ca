// The onboarding's microphone step: the test runs exactly while the step is shown, and a device
// change restarts it in order.
import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';

import { stepBack, stepOf, stepOn, stepsHarness } from './onboarding-steps';

const { harness, openStep } = stepsHarness();

const MIC_COMMANDS = /^(list_audio_input_devices|start_mic_test|stop_mic_test|set_audio_input_device)$/;

const micCalls = () =>
  harness.core
    .calls()
    .filter((call) => MIC_COMMANDS.test(call.command))
    .map((call) => (call.command === 'set_audio_input_device' ? `set ${call.args.deviceName}` : call.command));

const meter = (page: Page) => page.locator('.mic-meter');
const barHeights = (page: Page) => page.locator('.mic-meter-bar').evaluateAll((bars) => bars.map((bar) => bar.getAttribute('data-height')));

// Opens step 3 and waits until the test runs and the page hears "mic-level".
async function openRunning() {
  const opened = await openStep(3);
  await opened.core.waitForCall('start_mic_test');
  await expect.poll(() => opened.core.listenerCount('mic-level', 'onboarding')).toBe(1);
  return opened;
}

const DEVICES = [
  { name: 'Built-in Microphone', is_default: true },
  { name: 'USB Headset', is_default: false },
];

describe('onboarding microphone step', () => {
  test('shows the default device, and turns the meter green once a level above 0.01 arrives', async () => {
    harness.core.answer('list_audio_input_devices', DEVICES);
    const { page, core } = await openRunning();
    expect(micCalls()).toEqual(['list_audio_input_devices', 'start_mic_test']);
    await expect.poll(() => page.getByText('Built-in Microphone').count()).toBe(1);

    await core.emit('mic-level', 0.01);
    await expect.poll(() => barHeights(page).then((heights) => heights.every((h) => Number(h) === 8))).toBe(true);
    expect(await meter(page).getAttribute('data-heard')).toBe('false');
    await core.emit('mic-level', 0.0101);
    await expect.poll(() => meter(page).getAttribute('data-heard')).toBe('true');
    await core.emit('mic-level', 0.125);
    await expect.poll(() => barHeights(page).then((heights) => heights.some((h) => Number(h) > 50))).toBe(true);
  });

  test('a device change stops, sets and starts, each after the one before answered', async () => {
    harness.core.answer('list_audio_input_devices', DEVICES);
    const { page, core } = await openRunning();
    await core.emit('mic-level', 0.2);
    await expect.poll(() => meter(page).getAttribute('data-heard')).toBe('true');

    const stop = core.defer('stop_mic_test');
    const set = core.defer('set_audio_input_device');
    const start = core.defer('start_mic_test');
    await page.getByRole('button', { name: /Built-in Microphone/ }).click();
    const picker = page.getByRole('dialog', { name: 'Select another microphone' });
    await expect.poll(() => picker.getByRole('button', { pressed: true }).textContent()).toBe('Auto Detect (Built-in Microphone)');
    await picker.getByRole('button', { name: 'USB Headset' }).click();

    await stop.called;
    await page.waitForTimeout(100);
    expect(micCalls()).toEqual(['list_audio_input_devices', 'start_mic_test', 'stop_mic_test']);
    stop.resolve(null);
    await set.called;
    await page.waitForTimeout(100);
    expect(micCalls().slice(2)).toEqual(['stop_mic_test', 'set USB Headset']);
    set.resolve(null);
    await start.called;
    expect(await picker.count()).toBe(1);
    start.resolve(null);

    await expect.poll(() => picker.count()).toBe(0);
    expect(await page.locator('.mic-device-name').textContent()).toBe('USB Headset');
    expect(await meter(page).getAttribute('data-heard')).toBe('true');
  });

  test('a failed device change is logged and keeps the picker open', async () => {
    harness.core.answer('list_audio_input_devices', DEVICES);
    const { page, core } = await openRunning();
    core.rejectOnce('set_audio_input_device', 'no such device');
    await page.getByRole('button', { name: /Built-in Microphone/ }).click();
    await page.getByRole('button', { name: 'USB Headset' }).click();
    await expect.poll(() => harness.consoleLines('onboarding')).toContain('error: Failed to update audio device: no such device');
    expect(await page.getByRole('dialog').count()).toBe(1);
    expect(await page.locator('.mic-device-name').textContent()).toBe('Built-in Microphone');
  });

  test('an empty device list: "Detecting..." stays, and the picker says no microphone was found', async () => {
    harness.core.answer('list_audio_input_devices', []);
    const { page } = await openRunning();
    expect(await page.locator('.mic-device-name').textContent()).toBe('Detecting...');
    await page.locator('.mic-device-button').click();
    await expect.poll(() => page.getByRole('dialog').textContent()).toContain('No microphone detected');
    await page.getByRole('button', { name: 'Close' }).click();
    expect(await page.getByRole('dialog').count()).toBe(0);
  });

  test('a test that cannot start is logged and leaves the bars at rest', async () => {
    harness.core.reject('start_mic_test', 'device busy');
    const { page } = await openStep(3);
    await expect.poll(() => harness.consoleLines('onboarding')).toContain('error: Failed to start mic test: device busy');
    await page.waitForTimeout(300);
    expect(new Set(await barHeights(page))).toEqual(new Set(['10']));
  });

  test.each([
    ['Yes', (page: Page) => page.getByRole('button', { name: 'Yes' }).click(), 4, stepBack],
    ['back', stepBack, 2, stepOn],
  ])('leaving with %s stops the test and the listener; coming back starts a new one', async (_name, leave, stepAfter, comeBack) => {
    const { page, core } = await openRunning();
    await core.emit('mic-level', 0.5);
    await expect.poll(() => meter(page).getAttribute('data-heard')).toBe('true');
    await leave(page);
    await expect.poll(() => stepOf(page)).toBe(stepAfter);
    await core.waitForCall('stop_mic_test');
    await expect.poll(() => core.listenerCount('mic-level', 'onboarding')).toBe(0);

    await comeBack(page);
    await expect.poll(() => core.calls('start_mic_test')).toHaveLength(2);
    expect(core.calls('list_audio_input_devices')).toHaveLength(2);
    expect(await meter(page).getAttribute('data-heard')).toBe('false');
  });

  test.each([
    ['navigates away', (page: Page) => page.goto('about:blank')],
    ['closes', (page: Page) => page.close({ runBeforeUnload: true })],
  ])('the page that %s stops the test', async (_name, goAway) => {
    const { page, core } = await openRunning();
    await goAway(page);
    await core.waitForCall('stop_mic_test');
  });
});
