import { currentLabel, invoke, pluginCommand } from './core';
import { listen, type UnlistenFn } from './events';

const windowCommand = (command: string) => pluginCommand('window', command);

// Sent by the native side to a window whose page listens for it, instead of closing the window:
// the page decides what a close means (hide, ignore, or close after all).
export const CLOSE_REQUESTED_EVENT = 'tovi://close-requested';

// One of the application's windows, found by label. Any page may act on any window; the core's
// authority decides which calls a window may make.
export class WindowHandle {
  constructor(readonly label: string) {}

  private call<T = void>(command: string): Promise<T> {
    return invoke<T>(windowCommand(command), { label: this.label });
  }

  show = () => this.call('show');
  hide = () => this.call('hide');
  center = () => this.call('center');
  setFocus = () => this.call('set_focus');
  isVisible = () => this.call<boolean>('is_visible');
  // A close request, as from the window's close button.
  close = () => this.call('close');
  minimize = () => this.call('minimize');
  maximize = () => this.call('maximize');
  toggleMaximize = () => this.call('toggle_maximize');
  unminimize = () => this.call('unminimize');
  // Moves the window with the pointer while the mouse button stays down.
  startDragging = () => this.call('start_dragging');

  // While a listener is installed, a close request of this window reaches the handler instead of
  // closing the window.
  onCloseRequested(handler: () => void): Promise<UnlistenFn> {
    return listen(CLOSE_REQUESTED_EVENT, () => handler(), { target: this.label });
  }
}

export function windowByLabel(label: string): WindowHandle {
  return new WindowHandle(label);
}

export function getCurrentWindow(): WindowHandle {
  return new WindowHandle(currentLabel());
}

// The windows that exist now (a destroyed window is not among them).
export async function getAllWindows(): Promise<WindowHandle[]> {
  const labels = await invoke<string[]>(windowCommand('get_all_windows'));
  return labels.map((label) => new WindowHandle(label));
}

// The window with that label, or null when it does not exist (any more).
export async function getWindow(label: string): Promise<WindowHandle | null> {
  const windows = await getAllWindows();
  return windows.find((window) => window.label === label) ?? null;
}

// Makes a configured window again after it was destroyed. The core reads only the label: the window
// comes back hidden, with its configured route, size and flags.
export async function createConfiguredWindow(label: string): Promise<WindowHandle> {
  await invoke(pluginCommand('webview', 'create_webview_window'), { options: { label } });
  return new WindowHandle(label);
}
