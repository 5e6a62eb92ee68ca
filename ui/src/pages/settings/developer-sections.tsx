import { CircleAlert, Server, Sparkles } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import { showFeatureTip } from '../../bridge/commands';
import { createConfiguredWindow, getWindow } from '../../bridge/windows';
import { openSettingsFile, useSettingsStore, type TipRecord } from '../../stores';
import { MAX_TIP_DAYS } from '../../tips/voice-settings-rule';
import { VOICE_SETTINGS_TIP } from '../../tips';
import { SettingsRow, SettingsSection } from './section-card';

// The settings page's sections for developers only: the server address, the onboarding and the
// voice-settings tip.

export function ServerSection() {
  const { t } = useTranslation();
  const apiUrl = useSettingsStore((state) => state.server.apiUrl);
  return (
    <SettingsSection name="server" icon={<Server size={16} aria-hidden="true" />} title={t('settings.server.title')}>
      <SettingsRow title={t('settings.server.api_url')}>
        <span className="settings-url" title={apiUrl}>
          {apiUrl}
        </span>
      </SettingsRow>
    </SettingsSection>
  );
}

const ONBOARDING_WINDOW = 'onboarding';

async function resetOnboardingStatus(): Promise<void> {
  const file = await openSettingsFile();
  await file.set('onboarding_completed', false);
  await file.save();
}

// An onboarding window that still exists comes to the front; one that was destroyed is made again
// as configured, on the onboarding's own route.
async function openOnboardingWindow(): Promise<void> {
  const existing = await getWindow(ONBOARDING_WINDOW);
  if (existing) {
    await existing.show();
    await existing.unminimize();
    await existing.setFocus();
    return;
  }
  const created = await createConfiguredWindow(ONBOARDING_WINDOW);
  await created.show();
  await created.setFocus();
}

export function OnboardingDebugSection() {
  const { t } = useTranslation();
  const reset = () =>
    resetOnboardingStatus().then(
      () => alert(t('settings.debug.onboarding_reset_success')),
      () => alert(t('settings.debug.reset_failed')),
    );
  const open = () => openOnboardingWindow().catch((error) => alert(`Error opening window: ${String(error)}`));
  return (
    <SettingsSection name="onboarding-debug" icon={<CircleAlert size={16} aria-hidden="true" />} title={t('settings.debug.onboarding_title')}>
      <div className="settings-actions">
        <button type="button" className="settings-button" onClick={reset}>
          {t('settings.debug.reset_status')}
        </button>
        <button type="button" className="settings-button" onClick={open}>
          {t('settings.debug.open_window')}
        </button>
      </div>
    </SettingsSection>
  );
}

function tipStatusLine(tip: TipRecord | undefined): string {
  if (!tip) return 'Status: never shown';
  const days = [...new Set(tip.shownDates)];
  return `Shown ${days.length}/${MAX_TIP_DAYS} days (${days.join(', ') || 'none'}), interacted: ${tip.interacted}`;
}

export function FeatureTipDebugSection() {
  const tip = useSettingsStore((state) => state.featureTipTracking.tips[VOICE_SETTINGS_TIP]);
  const reset = () => {
    const { toviSettingCache, featureTipTracking, setToviSettingCache, setFeatureTipTracking } = useSettingsStore.getState();
    // Written back unchanged: that renews its time stamp.
    setToviSettingCache(toviSettingCache);
    const { [VOICE_SETTINGS_TIP]: _, ...otherTips } = featureTipTracking.tips;
    setFeatureTipTracking({ ...featureTipTracking, tips: otherTips });
    alert('Feature tip state reset. Next recording will show the tip.');
  };
  const showNow = () => showFeatureTip(VOICE_SETTINGS_TIP).catch((error) => alert(`Error: ${String(error)}`));
  return (
    <SettingsSection name="feature-tip-debug" icon={<Sparkles size={16} aria-hidden="true" />} title="Feature Tip (Debug)">
      <div className="settings-actions">
        <button type="button" className="settings-button" onClick={reset}>
          Reset Feature Tip
        </button>
        <button type="button" className="settings-button" onClick={() => void showNow()}>
          Show Now
        </button>
      </div>
      <p className="settings-tip-status">{tipStatusLine(tip)}</p>
    </SettingsSection>
  );
}
