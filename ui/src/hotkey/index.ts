// The frontend hotkey listener: dictation from the program's own windows, whose keys the core's
// hook lets through.
export { useFrontendHotkeyListener } from './use-frontend-hotkey-listener';
