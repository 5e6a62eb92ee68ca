// The sign-in on one screen (the settings page's account section, the onboarding's sign-in step):
// Sign In asks the core for a ticket and opens the site's authorize page in the browser; the way
// back is a link the main window completes (session-actions.ts) or a code the user pastes here.
// Each screen keeps its own state and timers; the page's event loop is the only thread.
import { createStore, type StoreApi } from 'zustand/vanilla';

import { getAuthTicket, manualAuth, type AuthStatus } from '../bridge/commands';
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
  // Follows the session while the screen is shown; the returned function stops that, and the
  // timers then do nothing.
  attach(): () => void;
}

const IDLE: SignInScreenState = { connecting: false, manualBoxShown: false, verifying: false, code: '' };

// Why a pasted code did not sign in, as a translation key.
function codeRefusal(answer: AuthStatus | null | undefined): string {
  if (!answer) return 'settings.account.empty_response';
  if (answer.status === 'waiting') return 'settings.account.auth_waiting';
  if (answer.status === 'expired') return 'settings.account.auth_expired';
  return 'settings.account.invalid_auth_code';
}

export function createSignInScreen(parts: SignInScreenParts): SignInScreen {
  const state = createStore<SignInScreenState>(() => IDLE);
  const store = parts.settings.store;
  let manualBoxTimer: ReturnType<typeof setTimeout> | undefined;
  let giveUpTimer: ReturnType<typeof setTimeout> | undefined;
  // Counts starts and cancels: a start whose ticket arrives after a cancel opens nothing.
  let attempt = 0;
  // A timer that fires while the screen is not shown does nothing. Timers are not cleared on
  // detaching, because React's trial unmount in development attaches the same screen again.
  let attached = false;

  const server = () => store.getState().server;
  const signedIn = () => Boolean(server().apiKey);
  const report = (name: string, data: Record<string, unknown> = {}) =>
    void parts.report(name, { source: parts.source, ...data });

  function stopTimers() {
    clearTimeout(manualBoxTimer);
    clearTimeout(giveUpTimer);
    manualBoxTimer = giveUpTimer = undefined;
  }

  // NOTE: the give-up timer stops too, not only the 5 s one: left running after a cancel, it would
  // end the next sign-in before its time.
  function leaveConnecting() {
    stopTimers();
    state.setState({ connecting: false, manualBoxShown: false });
  }

  function showManualBoxLater() {
    manualBoxTimer = setTimeout(() => {
      if (!attached || signedIn()) return;
      state.setState({ manualBoxShown: true });
      report('tovi_login_manual_show');
    }, MANUAL_BOX_DELAY_MS);
  }

  function giveUpLater() {
    giveUpTimer = setTimeout(() => {
      if (!attached || !state.getState().connecting || signedIn()) return;
      if (parts.source === 'settings') console.log('Login flow timed out (UI reset)');
      leaveConnecting();
    }, GIVE_UP_MS);
  }

  // False when the user cancelled while the ticket was on its way.
  async function openAuthorizePage(current: number): Promise<boolean> {
    const ticket = await getAuthTicket(server().apiUrl);
    if (current !== attempt) return false;
    report('tovi_login_ticket');
    store.getState().setPendingTicket({ ticketId: ticket.ticketId, ticketSecret: ticket.ticketSecret, source: parts.source });
    const { appName, signInScheme } = regionConfig();
    const payload = encryptPayload(signInPayload({ name: appName, version: await parts.version(), ts: parts.now() }));
    await openUrl(authorizeUrl(siteUrl(), ticket.ticketId, signInRedirect(signInScheme), payload));
    report('tovi_login_browser');
    return true;
  }

  async function startSignIn() {
    if (state.getState().connecting) return;
    state.setState({ connecting: true, manualBoxShown: false });
    showManualBoxLater();
    report('tovi_login_attempt');
    const current = ++attempt;
    try {
      if (!(await openAuthorizePage(current))) return;
    } catch (error) {
      if (current !== attempt) return;
      // Whatever failed (ticket, payload, browser), the user sees one message and can try again.
      console.error('[API] Sign-in could not start:', error);
      leaveConnecting();
      store.getState().setPendingTicket(null);
      parts.notify(parts.translate('settings.account.network_error'));
      return;
    }
    if (current === attempt) giveUpLater();
  }

  function cancelSignIn() {
    // NOTE: a ticket still on its way is dropped when it comes; the user asked for no sign-in.
    attempt += 1;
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
    let answer: AuthStatus | null;
    try {
      answer = await manualAuth(server().apiUrl, code);
    } catch (error) {
      console.error('[ManualAuth] Code check failed:', error);
      failCode(parts.translate('settings.account.check_auth_code'), String(error));
      return;
    }
    if (!isSignedInAnswer(answer)) {
      console.warn(`[ManualAuth] Code not accepted, status: ${answer?.status ?? 'no answer'}`);
      const message = parts.translate(codeRefusal(answer));
      failCode(message, message);
      return;
    }
    store.getState().setServerSettings({ apiKey: answer.sid, sid: answer.sid, uid: answer.uid });
    stopTimers();
    state.setState({ ...IDLE });
    report('tovi_manual_auth_success');
  }

  function attach() {
    attached = true;
    const unsubscribe = store.subscribe((now, before) => {
      if (!now.server.apiKey || before.server.apiKey) return;
      console.log('[ManualAuth] User logged in, clearing manual auth');
      leaveConnecting();
      parts.onSignedIn?.();
    });
    return () => {
      attached = false;
      unsubscribe();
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
