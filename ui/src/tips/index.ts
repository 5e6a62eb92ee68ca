import { useEffect } from 'react';

import { isMainWindow } from '../bridge/core';
import { showFeatureTip } from '../bridge/commands';
import { onRecordingStarted } from '../bridge/dictation-events';
import { getWindow } from '../bridge/windows';
import { settings } from '../stores';
import { createVoiceSettingsRule } from './voice-settings-rule';

export function useVoiceSettingsTipRule(): void {
  useEffect(() => {
    if (!isMainWindow()) return;
    const rule = createVoiceSettingsRule({
      settings: () => settings.store.getState(),
      onboardingVisible: async () => {
        const onboarding = await getWindow('onboarding');
        return onboarding === null ? null : onboarding.isVisible();
      },
      showTip: showFeatureTip,
      now: () => new Date(),
    });
    const listening = onRecordingStarted(() => void rule.recordingStarted());
    return () => {
      rule.dispose();
      void listening.then((unlisten) => unlisten()).catch(() => {});
    };
  }, []);
}

export * from './tip-types';
