import { useEffect } from 'react';

import { settings } from '../stores';
import { installHotkeyListener } from './dom';

// Every window's listener, from the hotkey the settings store holds when the page starts; the core's
// "hotkey-config-changed" and "trigger-key-changed" keep it current afterwards.
export function useFrontendHotkeyListener(): void {
  useEffect(() => installHotkeyListener(window, settings.store.getState().hotkey), []);
}
