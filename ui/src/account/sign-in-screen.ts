// The sign-in on one screen (the settings page's account section, the onboarding's sign-in step):
// Sign In asks the core for a ticket and opens the site's authorize page in the browser; the way
// back is a link the main window completes (session-actions.ts) or a code the user pastes here. Each screen
// keeps its own state and timers; the page's event loop is the only thread.
import { createStore, type StoreApi } from 'zustand/vanilla';

import { getAuthTicket, manualAuth } from '../bridge/commands';
import { openUrl } from '../bridge/plugins/opener';
import { regionConfig } from '../config/region';
import { siteUrl } from '../config/site-url';
import type { SettingsStoreHandle } from '../stores/settings-store';
import { authorizeUrl, encryptPayload, signInPayload, signInRedirect } from './authorize';
import { isSignedInAnswer, signOut, type SignOutParts } from './session-actions';

export type SignInSource = 'settings' | 'onboarding';

export interface SignInScreenState {
  connecting: boolean;
  manualBoxShown: boolean;
  verifying: boolean;
  code: string;
}

// The browser may not come back by itself: after this the pasted-code box is offered.
export const MANUAL_BOX_DELAY_MS = 5_000;
// After this the screen stops waiting; the pending ticket stays, so a late link still signs in.
export const GIVE_UP_MS = 120_000;

export interface SignInScreenParts extends SignOutParts {
  source: SignInSource;
  settings: Pick<SettingsStoreHandle, 'store' | 'clearCredentialBackup' | 'forgetSession'>;
  // The client version for the payload, "1.0.0" while unknown.
  version(): Promise<string>;
  translate(key: string, values?: Record<string, string>): string;
  // A blocking message box.
  alert(message: string): void;
  // The notice banner.
  notify(message: string): void;
  // The settings page tells the user that the code box is empty; the onboarding step ignores it.
  alertOnBlankCode: boolean;
  now(): number;
  // The screen saw the session appear, from whichever window.
  onSignedIn?(): void;
}

export interface SignInScreen {
  state: StoreApi<SignInScreenState>;
  startSignIn(): Promise<void>;
  cancelSignIn(): void;
  setCode(code: string): void;
  submitAuthCode(): Promise<void>;
  signOut(): Promise<void>;
  // Follows the session while the screen is shown; the returned function stops that and the timers.
  attach(): () => void;
}

const IDLE: SignInScreenState = { connecting: false, manualBoxShown: false, verifying: false, code: '' };

// What a pasted code's answer means to the user, as a translation key; null is a sign-in.
function codeAnswerMessage(answer: Parameters<typeof isSignedInAnswer>[0]): string | null {
  if (!answer) return 'settings.account.empty_response';
  if (isSignedInAnswer(answer)) return null;
  if (answer.status === 'waiting') return 'settings.account.auth_waiting';
  if (answer.status === 'expired') return 'settings.account.auth_expired';
  return 'settings.account.invalid_auth_code';
}

export function createSignInScreen(parts: SignInScreenParts): SignInScreen {
  const state = createStore<SignInScreenState>(() => IDLE);
  const store = parts.settings.store;
  let manualBoxTimer: ReturnType<typeof setTimeout> | undefined;
  let giveUpTimer: ReturnType<typeof setTimeout> | undefined;

  const server = () => store.getState().server;
  const signedIn = () => Boolean(server().apiKey);
  const report = (name: string, data: Record<string, unknown> = {}) =>
    void parts.report(name, { source: parts.source, ...data });

  function stopTimers() {
    clearTimeout(manualBoxTimer);
    clearTimeout(giveUpTimer);
    manualBoxTimer = giveUpTimer = undefined;
  }

  function leaveConnecting() {
    stopTimers();
    state.setState({ connecting: false, manualBoxShown: false });
  }

  function showManualBoxLater() {
    manualBoxTimer = setTimeout(() => {
      if (signedIn()) return;
      state.setState({ manualBoxShown: true });
      report('tovi_login_manual_show');
    }, MANUAL_BOX_DELAY_MS);
  }

  function giveUpLater() {
    giveUpTimer = setTimeout(() => {
      if (!state.getState().connecting || signedIn()) return;
      if (parts.source === 'settings') console.log('Login flow timed out (UI reset)');
      leaveConnecting();
    }, GIVE_UP_MS);
  }

  async function openAuthorizePage() {
    const ticket = await getAuthTicket(server().apiUrl);
    report('tovi_login_ticket');
    store.getState().setPendingTicket({ ticketId: ticket.ticketId, ticketSecret: ticket.ticketSecret, source: parts.source });
    const { appName, signInScheme } = regionConfig();
    const payload = encryptPayload(signInPayload({ name: appName, version: await parts.version(), ts: parts.now() }));
    await openUrl(authorizeUrl(siteUrl(), ticket.ticketId, signInRedirect(signInScheme), payload));
    report('tovi_login_browser');
  }

  async function startSignIn() {
    if (state.getState().connecting) return;
    // NOTE: the give-up timer of an earlier, cancelled sign-in goes too; left running it would end
    // this one before its time.
    stopTimers();
    state.setState({ connecting: true, manualBoxShown: false });
    showManualBoxLater();
    report('tovi_login_attempt');
    try {
      await openAuthorizePage();
    } catch (error) {
      // Whatever failed (ticket, payload, browser), the user sees one message and can try again.
      console.error('[API] Sign-in could not start:', error);
      leaveConnecting();
      store.getState().setPendingTicket(null);
      parts.notify(parts.translate('settings.account.network_error'));
      return;
    }
    giveUpLater();
  }

  function cancelSignIn() {
    leaveConnecting();
    store.getState().setPendingTicket(null);
  }

  function failCode(message: string, reported: string) {
    report('tovi_manual_auth_failed', { error: reported });
    parts.alert(parts.translate('settings.account.auth_failed', { message }));
    state.setState({ verifying: false });
  }

  async function submitAuthCode() {
    const code = state.getState().code.trim();
    if (!code) {
      if (parts.alertOnBlankCode) parts.alert(parts.translate('settings.account.enter_auth_code'));
      return;
    }
    state.setState({ verifying: true });
    report('tovi_manual_auth_attempt');
    let answer;
    try {
      answer = await manualAuth(server().apiUrl, code);
    } catch (error) {
      console.error('[ManualAuth] Code check failed:', error);
      failCode(parts.translate('settings.account.check_auth_code'), String(error));
      return;
    }
    const messageKey = codeAnswerMessage(answer);
    if (messageKey !== null) {
      console.warn(`[ManualAuth] Code not accepted, status: ${answer?.status ?? 'no answer'}`);
      const message = parts.translate(messageKey);
      failCode(message, message);
      return;
    }
    store.getState().setServerSettings({ apiKey: answer!.sid, sid: answer!.sid, uid: answer!.uid });
    stopTimers();
    state.setState({ ...IDLE });
    report('tovi_manual_auth_success');
  }

  function attach() {
    const unsubscribe = store.subscribe((now, before) => {
      if (!now.server.apiKey || before.server.apiKey) return;
      console.log('[ManualAuth] User logged in, clearing manual auth');
      leaveConnecting();
      parts.onSignedIn?.();
    });
    return () => {
      unsubscribe();
      stopTimers();
    };
  }

  return {
    state,
    startSignIn,
    cancelSignIn,
    setCode: (code) => state.setState({ code }),
    submitAuthCode,
    signOut: async () => {
      await signOut(parts);
      leaveConnecting();
    },
    attach,
  };
}
