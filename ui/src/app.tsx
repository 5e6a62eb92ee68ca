import type { i18n } from 'i18next';
import { useEffect } from 'react';

import { currentLabel, isMainWindow } from './bridge';
import { settings } from './stores';
import { openSettingsFile } from './stores/settings-file';
import { checkOnboarding } from './shell/onboarding-check';
import { revealOnceDrawn } from './bridge/reveal';
import type { StartPage } from './shell/start-page';
import {
  DevModeNotices,
  NoticeBanner,
  applyToastStatus,
  useDevModeKeyListener,
  useFrontendHotkeyListener,
  useRecordingListeners,
  useSignInLinkListener,
  useVoiceSettingsTipRule,
} from './shell/slots';
import { runStartupSteps } from './shell/startup-steps';
import { useSessionSync } from './shell/use-session-sync';
import type { WindowFrame } from './shell/window-frame';

function OnboardingCheck({ isMain }: { isMain: boolean }) {
  useEffect(() => {
    void checkOnboarding(settings.store, openSettingsFile).then(() => {
      if (isMain) void revealOnceDrawn();
    });
  }, [isMain]);
  return null;
}

// The root of every window's page, in its window's frame. React runs effects children first, so
// the work of the components inside the frame starts first (the page last), then the listeners
// below in their order, then the start-up steps.
export function App({
  translations,
  startPage,
  frame: { Frame, Listeners, Pages },
}: {
  translations: i18n;
  startPage: StartPage | null;
  frame: WindowFrame;
}) {
  const label = currentLabel();
  const isMain = isMainWindow();

  useRecordingListeners();
  useFrontendHotkeyListener();
  useSignInLinkListener();
  useSessionSync(isMain);
  useVoiceSettingsTipRule();
  useDevModeKeyListener();

  useEffect(
    () =>
      runStartupSteps({
        label,
        isMain,
        settings,
        i18n: translations,
        keyTarget: document,
        onToastStatus: applyToastStatus,
      }),
    [label, isMain, translations],
  );

  return (
    <Frame>
      <OnboardingCheck isMain={isMain} />
      <Listeners />
      <NoticeBanner />
      <DevModeNotices />
      <Pages startPage={startPage} />
    </Frame>
  );
}
