// The sign-in as the pages use it: one screen's state and operations, and the settings page's
// sign-in requests from other windows.
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate } from 'react-router-dom';
import { useStore } from 'zustand';

import { reportEvent } from '../analytics';
import { onOpenSettingsLogin } from '../bridge/app-events';
import { getVersion } from '../bridge/plugins/app';
import { showToast } from '../notice';
import { history, settings } from '../stores';
import { UNKNOWN_VERSION } from './authorize';
import { createSignInScreen, type SignInScreen, type SignInScreenState, type SignInSource } from './sign-in-screen';

export interface SignInScreenOptions {
  source: SignInSource;
  // The settings page asks for the version when it opens; the onboarding step when Sign In is pressed.
  versionAsked: 'at-open' | 'at-press';
  alertOnBlankCode: boolean;
  onSignedIn?(): void;
}

export type SignInScreenHandle = SignInScreenState & Omit<SignInScreen, 'state' | 'attach'>;

// An empty answer is as unknown as a failed one.
const versionOrUnknown = () => getVersion().then((version) => version || UNKNOWN_VERSION, () => UNKNOWN_VERSION);

export function useSignInScreen(options: SignInScreenOptions): SignInScreenHandle {
  const { i18n } = useTranslation();
  const latest = useRef(options);
  latest.current = options;
  const askedAtOpen = useRef<string | null>(null);

  const [screen] = useState(() =>
    createSignInScreen({
      source: options.source,
      settings,
      history: { clearHistory: () => history.store.getState().clearHistory() },
      report: reportEvent,
      version: () =>
        latest.current.versionAsked === 'at-press' ? versionOrUnknown() : Promise.resolve(askedAtOpen.current ?? UNKNOWN_VERSION),
      translate: (key, values) => i18n.t(key, values),
      alert: (message) => window.alert(message),
      notify: (message) => showToast(message),
      alertOnBlankCode: options.alertOnBlankCode,
      now: Date.now,
      onSignedIn: () => latest.current.onSignedIn?.(),
    }),
  );

  useEffect(() => screen.attach(), [screen]);
  useEffect(() => {
    if (options.versionAsked !== 'at-open') return;
    getVersion().then(
      (version) => (askedAtOpen.current = version),
      (error: unknown) => console.error('[App] Failed to read the app version:', error),
    );
  }, [options.versionAsked]);

  const state = useStore(screen.state);
  const { startSignIn, cancelSignIn, setCode, submitAuthCode, signOut } = screen;
  return { ...state, startSignIn, cancelSignIn, setCode, submitAuthCode, signOut };
}

const AUTO_LOGIN = 'autoLogin';

// The settings page starts a sign-in when another window asks: "/settings?autoLogin=true" (once per
// page, the query dropped from the history entry) and "open-settings-login" while it is open. Both
// ask only without a session; a page already connecting ignores them.
export function useSettingsSignInRequests(startSignIn: () => Promise<void>): void {
  const { pathname, search } = useLocation();
  const navigate = useNavigate();
  const autoLoginDone = useRef(false);
  const start = useRef(startSignIn);
  start.current = startSignIn;
  const signedIn = () => Boolean(settings.store.getState().server.apiKey);

  useEffect(() => {
    const query = new URLSearchParams(search);
    if (query.get(AUTO_LOGIN) !== 'true') return;
    query.delete(AUTO_LOGIN);
    navigate({ pathname, search: query.size ? `?${query}` : '' }, { replace: true });
    if (autoLoginDone.current || signedIn()) return;
    autoLoginDone.current = true;
    void start.current();
  }, [pathname, search, navigate]);

  useEffect(() => {
    const listening = onOpenSettingsLogin(() => {
      if (!signedIn()) void start.current();
    });
    return () => void listening.then((unlisten) => unlisten()).catch(() => {});
  }, []);
}
