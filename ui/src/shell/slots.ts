// Places in the App root that the pages' own issues fill in. Each keeps its position, so the
// start-up order stays as it must be when they land.

export { NoticeBanner } from '../notice';
export { DevModeNotices, useDevModeKeyListener } from './dev-mode';

// The App root's listeners, installed in this order before its start-up steps.
export { useRecordingListeners } from '../recording';
export { useFrontendHotkeyListener } from '../hotkey';
export { useSignInLinkListener } from '../account/link-listener';
export { useVoiceSettingsTipRule } from '../tips';

// What a "toast-status" does to the recording store.
export { applyToastStatus } from '../recording';
