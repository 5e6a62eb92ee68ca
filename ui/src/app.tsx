import type { i18n } from 'i18next';
import { useEffect } from 'react';
import { BrowserRouter } from 'react-router-dom';

import { currentLabel, isMainWindow } from './bridge';
import { settings } from './stores';
import { openSettingsFile } from './stores/settings-file';
import { NavigationListeners } from './shell/navigation-listeners';
import { checkOnboarding } from './shell/onboarding-check';
import { PageBoundary } from './shell/page-boundary';
import { revealOnceDrawn } from './bridge/reveal';
import { AppRoutes, type StartPage } from './shell/routes';
import {
  DevModeNotices,
  NoticeBanner,
  UpdateChecker,
  applyToastStatus,
  useDevModeKeyListener,
  useFrontendHotkeyListener,
  useRecordingListeners,
  useSignInLinkListener,
  useVoiceSettingsTipRule,
} from './shell/slots';
import { runStartupSteps } from './shell/startup-steps';
import { useSessionSync } from './shell/use-session-sync';

function OnboardingCheck({ isMain }: { isMain: boolean }) {
  useEffect(() => {
    void checkOnboarding(settings.store, openSettingsFile).then(() => {
      if (isMain) void revealOnceDrawn();
    });
  }, [isMain]);
  return null;
}

// The root of every window's page. Moving to a page not loaded yet keeps the one shown until it
// has loaded (a transition). React runs effects children first, so the work of the
// components inside the router starts first (the page last), then the listeners below in their
// order, then the start-up steps.
export function App({ translations, startPage }: { translations: i18n; startPage: StartPage | null }) {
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
    <BrowserRouter future={{ v7_startTransition: true }}>
      <OnboardingCheck isMain={isMain} />
      <NavigationListeners isMain={isMain} />
      <UpdateChecker />
      <NoticeBanner />
      <DevModeNotices />
      <PageBoundary>
        <AppRoutes startPage={startPage} />
      </PageBoundary>
    </BrowserRouter>
  );
}
