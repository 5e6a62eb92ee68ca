// Main window: after a recording starts, offer the voice-settings tip to a signed-in user once per
// UTC day, on at most three days, until the user has acted on it, and never over the onboarding.
import type { SettingsState, TipRecord } from '../stores/settings-store';
import { utcDate } from '../stores/settings-store';
import { VOICE_SETTINGS_TIP } from './tip-types';

export const MAX_TIP_DAYS = 3;
export const TIP_DELAY_MS = 500;

export function voiceSettingsTipDue(apiKey: string | null, entry: TipRecord | undefined, today: string): boolean {
  if (!apiKey) return false;
  if (entry?.interacted) return false;
  const dates = entry?.shownDates ?? [];
  return !dates.includes(today) && dates.length < MAX_TIP_DAYS;
}

export interface VoiceSettingsRuleParts {
  settings(): SettingsState;
  // The onboarding window's visibility; null when it does not exist.
  onboardingVisible(): Promise<boolean | null>;
  showTip(tipType: string): Promise<unknown>;
  now(): Date;
}

export function createVoiceSettingsRule(parts: VoiceSettingsRuleParts) {
  let pending: ReturnType<typeof setTimeout> | undefined;

  async function onboardingShown(): Promise<boolean> {
    console.log('[FeatureTip] Checking if onboarding window is visible...');
    try {
      const visible = await parts.onboardingVisible();
      console.log('[FeatureTip] onboardingWindow instance:', visible === null ? null : 'onboarding');
      console.log('[FeatureTip] onboardingWindow isVisible:', visible);
      return visible === true;
    } catch (error) {
      console.error('[FeatureTip] Error checking onboarding window:', error);
      return false;
    }
  }

  function offer() {
    pending = undefined;
    // The day counts when the tip is asked for, whether or not the core shows it.
    parts.settings().markTipShown(VOICE_SETTINGS_TIP);
    parts.showTip(VOICE_SETTINGS_TIP).catch((error: unknown) => console.error('[FeatureTip] Failed to show:', error));
  }

  return {
    async recordingStarted() {
      const { server, featureTipTracking } = parts.settings();
      const entry = featureTipTracking.tips[VOICE_SETTINGS_TIP];
      if (!voiceSettingsTipDue(server.apiKey, entry, utcDate(parts.now()))) return;
      if (await onboardingShown()) {
        console.log('[FeatureTip] Onboarding is visible, aborting tip.');
        return;
      }
      clearTimeout(pending);
      pending = setTimeout(offer, TIP_DELAY_MS);
    },

    dispose() {
      clearTimeout(pending);
      pending = undefined;
    },
  };
}
