import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import type { UpdateRecord } from '../bridge/plugins/updater';
import { TestCore } from '../shell/test-core';
import { createUpdateFlow } from './update-flow';
import { FIRST_CHECK_DELAY_MS, RECHECK_INTERVAL_MS, startUpdateScheduler } from './update-scheduler';

const RECORD: UpdateRecord = { rid: 5, currentVersion: '0.1.20', version: '0.2.0', date: null, body: null, rawJson: {} };
const CHECK = 'plugin:updater|check';
const MINUTE = 60_000;

function start(answers: TestCore['answers'] = {}, firstCheck = { made: false }) {
  const core = new TestCore('main');
  Object.assign(core.answers, { [CHECK]: () => null }, answers);
  const flow = createUpdateFlow({ report: () => {} });
  const stop = startUpdateScheduler({ flow, translate: (key) => key, firstCheck });
  stops.push(stop);
  const checks = () => core.calls.filter((call) => call.cmd === CHECK).length;
  return { core, flow, stop, checks };
}

const stops: (() => void)[] = [];
beforeEach(() => {
  vi.useFakeTimers();
  for (const level of ['log', 'error', 'warn'] as const) vi.spyOn(console, level).mockImplementation(() => {});
});
afterEach(() => {
  stops.splice(0).forEach((stop) => stop());
  vi.useRealTimers();
  vi.restoreAllMocks();
});

// Moves the clock and lets the answered invokes run.
const pass = (ms: number) => vi.advanceTimersByTimeAsync(ms);

describe('update scheduler', () => {
  it('checks silently 5 s after it starts, then 30 minutes after each check ends', async () => {
    let answer: (value: null) => void = () => {};
    const { checks, flow } = start({ [CHECK]: () => new Promise((resolve) => (answer = resolve)) });
    await pass(FIRST_CHECK_DELAY_MS - 1);
    expect(checks()).toBe(0);
    await pass(1);
    expect(checks()).toBe(1);
    // The check takes ten minutes; the next one counts from its end.
    await pass(10 * MINUTE);
    answer(null);
    await pass(0);
    expect(flow.store.getState().isChecking).toBe(false);
    await pass(RECHECK_INTERVAL_MS - 1);
    expect(checks()).toBe(1);
    await pass(1);
    expect(checks()).toBe(2);
  });

  it('checks no more once an update is ready', async () => {
    const { checks, flow } = start({ [CHECK]: () => RECORD, 'plugin:updater|download': () => 9 });
    await pass(FIRST_CHECK_DELAY_MS);
    expect(flow.store.getState().updateReady).toBe(true);
    await pass(5 * RECHECK_INTERVAL_MS);
    expect(checks()).toBe(1);
  });

  it('makes the first check once per page load, however often it is started', async () => {
    const firstCheck = { made: false };
    start({}, firstCheck).stop();
    const { checks } = start({}, firstCheck);
    await pass(FIRST_CHECK_DELAY_MS);
    expect(checks()).toBe(1);
    const again = start({}, firstCheck);
    await pass(FIRST_CHECK_DELAY_MS);
    expect(again.checks()).toBe(0);
  });

  it('runs an interactive check on the tray event, and drops one that comes during a check', async () => {
    let answer: (value: null) => void = () => {};
    const { core, checks } = start({ [CHECK]: () => new Promise((resolve) => (answer = resolve)) });
    await pass(0);
    core.emit('check-for-updates');
    await pass(0);
    core.emit('check-for-updates');
    await pass(0);
    expect(checks()).toBe(1);
    answer(null);
    await pass(0);
    // Interactive: "nothing found" is said.
    expect(core.calls.filter((call) => call.cmd === 'plugin:dialog|message').map((call) => call.args.message)).toEqual([
      'settings.updates.latest_version',
    ]);
  });

  it('stops its timers and its tray listener', async () => {
    const { core, flow, stop, checks } = start();
    await pass(0);
    expect(core.listening('check-for-updates')).toBe(true);
    stop();
    await pass(0);
    expect(core.listening('check-for-updates')).toBe(false);
    core.emit('check-for-updates');
    // A change of the state no longer sets the timer again.
    flow.store.setState({ isChecking: true });
    flow.store.setState({ isChecking: false });
    await pass(2 * RECHECK_INTERVAL_MS);
    expect(checks()).toBe(0);
  });
});
