import { onAuthExpired, onAuthLoginSuccess, type AuthLoginSuccess } from '../bridge/app-events';
import { logFromFrontend, setAuthSid } from '../bridge/commands';
import type { SettingsStoreHandle } from './settings-store';

const presence = (value: string | null | undefined) => (value ? 'present' : 'none');

// Hands the session to the core, which sends it with every request it makes for the user.
export function pushSessionToCore(apiKey: string | null | undefined, uid: string | null | undefined): void {
  logFromFrontend(`[Sync] Auth SID: ${presence(apiKey)}, UID: ${presence(uid)}`).catch(() => {});
  setAuthSid(apiKey || null, uid || null).catch((error: unknown) =>
    console.error('[App] Failed to sync auth credentials:', error),
  );
}

// Main window: the session now, and again whenever the session id or the user id changes (sign-in,
// sign-out, expiry). Returns the unsubscription.
export function keepCoreSessionInStep(settings: Pick<SettingsStoreHandle, 'store'>): () => void {
  const { server } = settings.store.getState();
  pushSessionToCore(server.apiKey, server.uid);
  return settings.store.subscribe((state, previous) => {
    if (state.server.apiKey !== previous.server.apiKey || state.server.uid !== previous.server.uid)
      pushSessionToCore(state.server.apiKey, state.server.uid);
  });
}

// The service refused the session: the credentials, the user and a pending sign-in go; the
// dictation history stays.
export async function expireSession(settings: Pick<SettingsStoreHandle, 'clearCredentials'>): Promise<void> {
  console.log('[App] Auth expired (401 from API), clearing local login state');
  await settings.clearCredentials();
}

export const listenForSessionExpiry = (settings: Pick<SettingsStoreHandle, 'clearCredentials'>) =>
  onAuthExpired(() => void expireSession(settings));

// A sign-in completed in the main window: every window loads the new credentials at once; the main
// window counts it.
export function onLoginSuccess(
  payload: AuthLoginSuccess,
  context: {
    isMain: boolean;
    settings: Pick<SettingsStoreHandle, 'reload'>;
    report: (name: string, data: Record<string, unknown>) => Promise<void>;
  },
): Promise<void> {
  if (context.isMain) void context.report('tovi_login_success', { uid: payload.uid, source: payload.source || 'unknown' });
  return context.settings.reload();
}

export const listenForLoginSuccess = (context: Parameters<typeof onLoginSuccess>[1]) =>
  onAuthLoginSuccess((payload) => void onLoginSuccess(payload ?? {}, context));
