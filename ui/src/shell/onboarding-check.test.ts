import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { FakeSettingsFile } from '../stores/fake-settings-file';
import { MemoryStorage } from '../stores/local-storage';
import { createSettingsStore } from '../stores/settings-store';
import { checkOnboarding } from './onboarding-check';
import { TestCore } from './test-core';

const ALL_WINDOWS = ['main', 'toast', 'result', 'login-prompt', 'feature-tip', 'onboarding'];

async function check(options: { file: Record<string, unknown>; stored: boolean; windows?: string[]; failing?: boolean }) {
  const bridge = new TestCore('toast');
  bridge.answers['plugin:window|get_all_windows'] = () => options.windows ?? ALL_WINDOWS;
  const file = new FakeSettingsFile(options.file);
  file.failing = options.failing ?? false;
  const { store } = createSettingsStore({
    storage: new MemoryStorage(),
    openFile: async () => new FakeSettingsFile({ auth_sid: 's', auth_uid: 'u' }),
    userAgent: '',
    browserLanguage: 'en',
    now: () => new Date(0),
  });
  store.getState().setOnboardingCompleted(options.stored);
  const waits: number[] = [];
  await checkOnboarding(store, file.open, async (ms) => void waits.push(ms));
  const windowOps = bridge.calls
    .filter((call) => call.cmd.startsWith('plugin:window|') && call.cmd !== 'plugin:window|get_all_windows')
    .map((call) => `${call.cmd.slice('plugin:window|'.length)} ${String(call.args.label)}`);
  return { completed: store.getState().onboardingCompleted, waits, windowOps };
}

const BRING_ONBOARDING = ['hide main', 'center onboarding', 'show onboarding', 'set_focus onboarding'];

beforeEach(() => {
  for (const level of ['log', 'error'] as const) vi.spyOn(console, level).mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe('onboarding check', () => {
  it.each<[string, Record<string, unknown>, boolean, boolean, number[], string[]]>([
    ['first run: onboarding comes forward', {}, false, false, [], BRING_ONBOARDING],
    ['done in the file, store lost it: the store follows, windows stay', { onboarding_completed: true }, false, true, [50], []],
    ['done in both: nothing', { onboarding_completed: true }, true, true, [], []],
    ['reset in the file: the store follows and onboarding comes forward', { onboarding_completed: false }, true, false, [50], BRING_ONBOARDING],
  ])('%s', async (_name, file, stored, completed, waits, windowOps) => {
    const result = await check({ file, stored });
    expect(result).toEqual({ completed, waits, windowOps });
  });

  it('says so when the onboarding window does not exist', async () => {
    const result = await check({ file: {}, stored: false, windows: ['main', 'toast'] });
    expect(result.windowOps).toEqual(['hide main']);
    expect(console.log).toHaveBeenCalledWith('[App] Onboarding window not found!');
  });

  it('leaves the windows as they are when the file cannot be read', async () => {
    const result = await check({ file: {}, stored: false, failing: true });
    expect(result.windowOps).toEqual([]);
    expect(console.error).toHaveBeenCalledWith('Failed to check onboarding status:', expect.any(Error));
  });
});
