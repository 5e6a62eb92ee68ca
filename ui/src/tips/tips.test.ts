import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import type { SettingsState, TipRecord } from '../stores/settings-store';
import { tipDisplayMs } from './tip-types';
import { createVoiceSettingsRule, voiceSettingsTipDue } from './voice-settings-rule';

describe('display times', () => {
  it.each([
    ['voice-settings', 8000],
    ['shortcut-hint', 4000],
    ['recording-warning', 5000],
    ['recording-ended', 10_000],
    ['mic-busy-error', 5000],
    ['mic-permission-error', 5000],
    ['something-new', 8000],
    ['constructor', 8000],
  ])('%s: %s ms', (tipType, ms) => {
    expect(tipDisplayMs(tipType)).toBe(ms);
  });
});

describe('the voice-settings tip is due', () => {
  const entry = (shownDates: string[], interacted = false): TipRecord => ({ shownDates, interacted });
  it.each<[string, string | null, TipRecord | undefined, boolean]>([
    ['first time, signed in', 'sid', undefined, true],
    ['signed out', null, undefined, false],
    ['empty session', '', undefined, false],
    ['already today', 'sid', entry(['2026-03-14']), false],
    ['shown yesterday', 'sid', entry(['2026-03-13']), true],
    ['shown on two days', 'sid', entry(['2026-03-12', '2026-03-13']), true],
    ['shown on three days', 'sid', entry(['2026-03-10', '2026-03-11', '2026-03-12']), false],
    ['the user acted on it', 'sid', entry([], true), false],
  ])('%s: %s', (_name, apiKey, tip, due) => {
    expect(voiceSettingsTipDue(apiKey, tip, '2026-03-14')).toBe(due);
  });
});

describe('voice-settings rule', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.spyOn(console, 'log').mockImplementation(() => {});
    vi.spyOn(console, 'error').mockImplementation(() => {});
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  function rule(now: Date, visible: () => Promise<boolean | null> = async () => false) {
    const tips: Record<string, TipRecord> = {};
    const state = {
      server: { apiKey: 'sid' },
      featureTipTracking: { tips },
      markTipShown: (type: string) => {
        const today = now.toISOString().slice(0, 10);
        tips[type] = { shownDates: [...(tips[type]?.shownDates ?? []), today], interacted: false };
      },
    } as unknown as SettingsState;
    const requests: string[] = [];
    const voiceRule = createVoiceSettingsRule({
      settings: () => state,
      onboardingVisible: visible,
      showTip: async (type) => void requests.push(type),
      now: () => now,
    });
    return { voiceRule, requests, tips };
  }

  it('two starts 200 ms apart ask once, 500 ms after the second', async () => {
    const { voiceRule, requests, tips } = rule(new Date('2026-03-14T23:59:00Z'));
    await voiceRule.recordingStarted();
    await vi.advanceTimersByTimeAsync(200);
    await voiceRule.recordingStarted();
    await vi.advanceTimersByTimeAsync(499);
    expect(requests).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(requests).toEqual(['voice-settings']);
    expect(tips['voice-settings']!.shownDates).toEqual(['2026-03-14']);
  });

  it.each<[string, () => Promise<boolean | null>, string[]]>([
    ['the onboarding is visible', async () => true, []],
    ['there is no onboarding window', async () => null, ['voice-settings']],
    ['the lookup fails', async () => Promise.reject('window plugin gone'), ['voice-settings']],
  ])('when %s it asks for %j', async (_name, visible, expected) => {
    const { voiceRule, requests } = rule(new Date('2026-03-14T10:00:00Z'), visible);
    await voiceRule.recordingStarted();
    await vi.advanceTimersByTimeAsync(500);
    expect(requests).toEqual(expected);
  });

  it('a pending offer goes with the page', async () => {
    const { voiceRule, requests } = rule(new Date('2026-03-14T10:00:00Z'));
    await voiceRule.recordingStarted();
    voiceRule.dispose();
    await vi.advanceTimersByTimeAsync(1000);
    expect(requests).toEqual([]);
  });
});
