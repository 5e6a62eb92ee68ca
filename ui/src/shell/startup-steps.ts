import { onOnboardingCompleted, onToastStatus } from '../bridge/app-events';
import {
  logFromFrontend,
  setApiBaseUrl,
  setAppLanguage,
  setHotkeyConfig,
  setMuteOtherAudio,
} from '../bridge/commands';
import type { UnlistenFn } from '../bridge/events';
import { reconcileAutostart } from '../stores/autostart';
import { keepCoreSessionInStep, listenForSessionExpiry } from '../stores/session';
import { siteUrl } from '../config/site-url';
import { listenForLanguageChanges, type LanguageTarget } from '../stores/language';
import type { SettingsStore, SettingsStoreHandle } from '../stores/settings-store';

export interface StartupContext {
  label: string;
  isMain: boolean;
  settings: SettingsStoreHandle;
  i18n: LanguageTarget['i18n'];
  keyTarget: Pick<EventTarget, 'addEventListener' | 'removeEventListener'>;
  // What the recording store does with a "toast-status" (its own issue fills it in).
  onToastStatus(status: string): void;
}

const debugLog = (message: string) => void logFromFrontend(message).catch(() => {});

function reconcileAutostartAtStart(store: SettingsStore) {
  void reconcileAutostart(store, {
    enabled: '[App] Auto-enabled autostart (default-on)',
    enableFailed: '[App] Failed to auto-enable autostart:',
    checkFailed: '[App] Failed to check autostart:',
  });
}

function pushHotkey(store: SettingsStore) {
  const { hotkey } = store.getState();
  const key = hotkey?.key ?? '';
  const modifiers = hotkey?.modifiers ?? [];
  debugLog(`[Sync] Syncing hotkey: key=${key}, modifiers=${JSON.stringify(modifiers)}`);
  setHotkeyConfig(key, modifiers).then(
    () => debugLog('[Sync] Hotkey sync OK'),
    (error: unknown) => {
      debugLog(`[Sync] Hotkey sync FAILED: ${String(error)}`);
      console.error('[App] Failed to sync hotkey config:', error);
    },
  );
}

function pushMute(enabled: boolean) {
  debugLog(`[Sync] Mute other audio: ${enabled}`);
  setMuteOtherAudio(enabled).catch((error: unknown) => console.error(error));
}

// The settings page only changes the store; this sends the mute setting to the core.
function keepMuteInStep(store: SettingsStore): () => void {
  pushMute(store.getState().audio.muteOtherAudio);
  return store.subscribe((state, previous) => {
    if (state.audio.muteOtherAudio !== previous.audio.muteOtherAudio) pushMute(state.audio.muteOtherAudio);
  });
}

const MODIFIER_KEYS = new Set(['Alt', 'AltGraph', 'Control']);

// Alt would open the web view's menu mnemonics and Control its shortcuts; the keys still reach the
// page's own listeners (the hotkey listener), only their default action goes.
export function suppressModifierDefaults(target: StartupContext['keyTarget']): () => void {
  const onKey = (event: Event) => {
    if (MODIFIER_KEYS.has((event as KeyboardEvent).key)) event.preventDefault();
  };
  target.addEventListener('keydown', onKey);
  target.addEventListener('keyup', onKey);
  return () => {
    target.removeEventListener('keydown', onKey);
    target.removeEventListener('keyup', onKey);
  };
}

// The App root's own start-up, in order; commands go out one after another without waiting for
// each other's answers. Returns the removal of everything it installed.
export function runStartupSteps(context: StartupContext): () => void {
  const { label, isMain, settings } = context;
  const store = settings.store;
  const removals: (() => void)[] = [];
  const keep = (listening: Promise<UnlistenFn>) =>
    removals.push(() => void listening.then((unlisten) => unlisten()).catch(() => {}));
  const skipped = (what: string) => debugLog(`[Sync] ${what} skipped: not main window (label=${label})`);

  debugLog(`[Sync] Window init: label=${label}, isMainWindow=${isMain}`);

  if (isMain) reconcileAutostartAtStart(store);

  if (isMain) {
    const url = siteUrl();
    debugLog(`[Sync] Setting API base URL: ${url}`);
    setApiBaseUrl(url).catch((error: unknown) => console.error('[App] Failed to set API base URL:', error));
  } else {
    skipped('API URL');
  }

  keep(listenForLanguageChanges({ i18n: context.i18n, setLanguage: (code) => store.getState().setLanguage(code) }));

  if (isMain) pushHotkey(store);
  else skipped('Hotkey');

  if (isMain) removals.push(keepCoreSessionInStep(settings));

  if (isMain) {
    const { language } = store.getState();
    debugLog(`[Sync] Language: ${language}`);
    setAppLanguage(language).catch((error: unknown) => console.error('[App] Failed to set app language:', error));
  }

  if (isMain) keep(listenForSessionExpiry(settings));

  keep(onOnboardingCompleted(({ completed }) => store.getState().setOnboardingCompleted(completed)));

  keep(onToastStatus(context.onToastStatus));

  if (isMain) removals.push(keepMuteInStep(store));

  removals.push(suppressModifierDefaults(context.keyTarget));

  return () => removals.forEach((remove) => remove());
}
