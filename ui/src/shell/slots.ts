// Places in the App root that the pages' own issues fill in. Each keeps its position, so the
// start-up order stays as it must be when they land.

export { NoticeBanner } from '../notice';
export { DevModeNotices, useDevModeKeyListener } from './dev-mode';

// Inside the router, after the navigation listeners.
export const UpdateChecker = () => null;

// The App root's listeners, installed in this order before its start-up steps.
export function useRecordingListeners(): void {}
export function useFrontendHotkeyListener(): void {}
export function useSignInLinkListener(): void {}
export function useVoiceSettingsTipRule(): void {}

// What a "toast-status" does to the recording store.
export function applyToastStatus(_status: string): void {}
