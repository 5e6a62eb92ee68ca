// What happens to the session outside one screen: the browser's link back (main window), the
// user's profile (main window) and sign-out. Log lines show credentials, the ticket secret, names
// and e-mail addresses only as present or absent.
import { emitAuthLoginSuccess } from '../bridge/app-events';
import { checkAuthStatus, getUserInfo, logout, type AuthStatus } from '../bridge/commands';
import type { SettingsStoreHandle } from '../stores/settings-store';

export type Report = (name: string, data?: Record<string, unknown>) => unknown;

const presence = (value: unknown) => (value ? 'present' : 'absent');

// A sign-in needs both ids; a "success" without one of them is not one.
export function isSignedInAnswer(answer: AuthStatus | null | undefined): answer is AuthStatus & { sid: string; uid: string } {
  return answer?.status === 'success' && Boolean(answer.sid) && Boolean(answer.uid);
}

// A link of the program's scheme that returns from the authorize page.
function signInLink(first: unknown): URL | null {
  let url: URL;
  try {
    url = new URL(first as string);
  } catch (error) {
    console.error('[DeepLink] Failed to parse URL:', error);
    return null;
  }
  return url.host === 'auth' || url.pathname.includes('auth') ? url : null;
}

export interface LinkParts {
  settings: Pick<SettingsStoreHandle, 'store' | 'reload'>;
  report: Report;
}

// Main window, on every "deep-link://new-url". The link only says that the browser is done; the
// service decides whether the pending ticket was authorised.
export async function completeSignInFromLink(urls: unknown, { settings, report }: LinkParts): Promise<void> {
  if (!Array.isArray(urls) || urls.length === 0) return;
  const url = signInLink(urls[0]);
  if (!url) return;
  const query = url.searchParams;
  console.log(
    `[DeepLink] Sign-in link: status=${query.get('status') ?? 'none'}, token: ${presence(query.get('token'))}, sid: ${presence(query.get('sid'))}`,
  );
  // The window that started the sign-in stored its ticket moments ago, and this page hears of the
  // change some 100 ms later: a quick browser's link can come first. The storage itself has it.
  await settings.reload();
  const { pendingTicket, server } = settings.store.getState();
  void report('tovi_login_deeplink', { source: pendingTicket?.source ?? 'unknown' });
  if (!pendingTicket || !server.apiUrl) {
    console.warn('[DeepLink] ❌ Standard Flow failed: No pending ticket found locally.');
    return;
  }
  let answer: AuthStatus;
  try {
    answer = await checkAuthStatus(server.apiUrl, pendingTicket.ticketId, pendingTicket.ticketSecret);
  } catch (error) {
    console.error('[DeepLink] Ticket check failed:', error);
    return;
  }
  if (!isSignedInAnswer(answer)) {
    console.log(`[DeepLink] Ticket not signed in, status: ${answer?.status ?? 'no answer'}`);
    return;
  }
  const { sid, uid } = answer;
  settings.store.getState().setServerSettings({ apiKey: sid, sid, uid });
  settings.store.getState().setPendingTicket(null);
  console.log('[DeepLink] Signed in, sid: present, uid: present');
  emitAuthLoginSuccess({ sid, uid, source: pendingTicket.source }).catch((error: unknown) =>
    console.error('[DeepLink] Failed to announce the sign-in:', error),
  );
}

// Main window: the signed-in user's profile, fetched once per session and run, one fetch at a time.
export function createUserInfoSync(settings: Pick<SettingsStoreHandle, 'store'>): () => void {
  let fetchedFor: string | null = null;
  let inFlight = false;
  return function syncUserInfo() {
    const { server, user, setUser } = settings.store.getState();
    if (!server.apiKey) {
      if (user) setUser(null);
      fetchedFor = null;
      return;
    }
    if (user && fetchedFor === server.apiKey) return;
    if (!server.apiUrl) {
      console.warn('[AuthSync] Sid exists but apiUrl is missing');
      return;
    }
    if (inFlight) return;
    inFlight = true;
    const apiKey = server.apiKey;
    getUserInfo(server.apiUrl, server.uid, apiKey).then(
      (answer) => {
        inFlight = false;
        // Remembered before the store changes: the change runs this again, which must then stop.
        fetchedFor = apiKey;
        console.log(`[AuthSync] User info: name ${presence(answer?.name)}, email ${presence(answer?.email)}`);
        settings.store.getState().setUser(answer);
      },
      (error: unknown) => {
        inFlight = false;
        console.error('[AuthSync] Failed to fetch user info:', error);
      },
    );
  };
}

// Now, and whenever the session, the service address or the user change. Returns the unsubscription.
export function keepUserInfoInStep(settings: Pick<SettingsStoreHandle, 'store'>): () => void {
  const syncUserInfo = createUserInfoSync(settings);
  syncUserInfo();
  return settings.store.subscribe((now, before) => {
    const changed =
      now.server.apiKey !== before.server.apiKey ||
      now.server.apiUrl !== before.server.apiUrl ||
      now.server.uid !== before.server.uid ||
      now.user !== before.user;
    if (changed) syncUserInfo();
  });
}

export interface SignOutParts {
  settings: Pick<SettingsStoreHandle, 'store' | 'clearCredentialBackup' | 'forgetSession'>;
  history: { clearHistory(): void };
  report: Report;
}

// The backup goes first and is waited for, so no window's reload can bring the session back; the
// service is told when it can be; the local sign-out completes either way. The main window's
// session push then hands the core the nulls.
export async function signOut({ settings, history, report }: SignOutParts): Promise<void> {
  void report('tovi_logout', {});
  await settings.clearCredentialBackup();
  const { apiKey, apiUrl, uid, sid } = settings.store.getState().server;
  if (apiKey && apiUrl) {
    try {
      await logout(apiUrl, uid, sid);
    } catch (error) {
      console.error('[API] Logout failed:', error);
    }
  }
  settings.forgetSession();
  history.clearHistory();
}
