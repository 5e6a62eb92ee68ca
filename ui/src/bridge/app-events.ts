// The events between the core and the pages (and between pages) that the shell hears or sends,
// each behind a typed wrapper.
import type { ResultContent } from './commands';
import { emit, listen, type UnlistenFn } from './events';

type Handler<T> = (payload: T) => void;

const on =
  <T = void>(event: string) =>
  (handler: Handler<T>): Promise<UnlistenFn> =>
    listen<T>(event, (message) => handler(message.payload));

export interface LanguageChanged {
  lang: string;
}
export interface OnboardingCompleted {
  completed: boolean;
}
export interface AuthLoginSuccess {
  sid?: string | null;
  uid?: string | null;
  source?: string | null;
}

export const onLanguageChanged = on<LanguageChanged>('language-changed');
export const emitLanguageChanged = (lang: string) => emit('language-changed', { lang } satisfies LanguageChanged);
export const onOnboardingCompleted = on<OnboardingCompleted>('onboarding-completed');
export const emitOnboardingCompleted = (completed: boolean) =>
  emit('onboarding-completed', { completed } satisfies OnboardingCompleted);
export const onAuthLoginSuccess = on<AuthLoginSuccess>('auth-login-success');
export const emitAuthLoginSuccess = (payload: AuthLoginSuccess) => emit('auth-login-success', payload);
// The program was opened through a link of its URL scheme (the browser sign-in's way back).
export const onDeepLinkNewUrl = on<string[]>('deep-link://new-url');
export const onAuthExpired = on('auth-expired');
export const onToastStatus = on<string>('toast-status');

// The dictation as the hotkey listener follows it. "hotkey-state": "pressed", "hands-free-pressed",
// "released" or "cancelled".
export interface HotkeyConfigChanged {
  key: string;
  modifiers: string[];
}
export const onHotkeyState = on<string>('hotkey-state');
export const onTriggerKeyChanged = on<string>('trigger-key-changed');
export const onHotkeyConfigChanged = on<HotkeyConfigChanged>('hotkey-config-changed');

// The system's list of microphones changed (a device came or went); the payload carries nothing.
export const onAudioDevicesChanged = on('audio-devices-changed');

// Sent by the tray and by the other windows to the main window.
export const onOpenSettings = on('open-settings');
export const onOpenFeedback = on('open-feedback');
export const onOpenHomepage = on('open-homepage');
export const onOpenSettingsLogin = on('open-settings-login');
export const onOpenSettingsFromTip = on('open-settings-from-tip');
// The tray's "check for updates" entry (main window only).
export const onCheckForUpdates = on('check-for-updates');
// Sent by the login prompt and the voice-settings tip.
export const emitOpenSettingsLogin = () => emit('open-settings-login');
export const emitOpenSettingsFromTip = () => emit('open-settings-from-tip');

// Sent to the result window: content to show (the core keeps it as the pending result too), and a
// request to hide that keeps the content.
export const onResultShow = on<ResultContent>('result-show');
export const onResultHide = on('result-hide');
