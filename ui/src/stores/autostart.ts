import * as autostart from '../bridge/plugins/autostart';
import type { SettingsStore } from './settings-store';

// What a reconciliation writes to the console; the main window's start and the settings page each
// have their own texts.
export interface AutostartLogTexts {
  enabled?: string;
  enableFailed: string;
  checkFailed: string;
}

// The start-at-login entry decides, except that a setting left on creates a missing entry; when that
// fails the setting turns off.
export async function reconcileAutostart(store: SettingsStore, texts: AutostartLogTexts): Promise<void> {
  let enabled: boolean;
  try {
    enabled = await autostart.isEnabled();
  } catch (error) {
    console.error(texts.checkFailed, error);
    return;
  }
  const { autoStart, setAutoStart } = store.getState();
  if (!autoStart || enabled) return setAutoStart(enabled);
  try {
    await autostart.enable();
    if (texts.enabled) console.log(texts.enabled);
  } catch (error) {
    console.error(texts.enableFailed, error);
    store.getState().setAutoStart(false);
  }
}
