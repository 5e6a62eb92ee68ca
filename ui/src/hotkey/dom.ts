// The hotkey listener in a page: the window's key and blur events, the core's session events, the
// page's selection, and the core's commands through the bridge.
import { onHotkeyConfigChanged, onHotkeyState, onTriggerKeyChanged } from '../bridge/app-events';
import { onRecordingCancelled, onRecordingError } from '../bridge/dictation-events';
import {
  frontendHandsFreeToggle,
  frontendHotkeyCancelled,
  frontendHotkeyPressedWithSelection,
  frontendHotkeyReleased,
  frontendShortTapDiscard,
  getHotkeyConfig,
  getTriggerKey,
  logFromFrontend,
} from '../bridge/commands';
import type { UnlistenFn } from '../bridge/events';
import { HotkeyListener, type Clock, type FocusedText, type HotkeyCore, type ListenerDeps } from './listener';
import type { HotkeySetting } from './resolve';

export const bridgeCore: HotkeyCore = {
  pressedWithSelection: frontendHotkeyPressedWithSelection,
  released: frontendHotkeyReleased,
  cancelled: frontendHotkeyCancelled,
  shortTapDiscard: frontendShortTapDiscard,
  handsFreeToggle: frontendHandsFreeToggle,
  getTriggerKey,
  getHotkeyConfig,
  log: logFromFrontend,
};

export const pageClock: Clock = {
  now: () => Date.now(),
  after(ms, fire) {
    const timer = setTimeout(fire, ms);
    return () => clearTimeout(timer);
  },
};

// Input types that take no typed text.
const NON_TEXT_INPUT_TYPES = new Set(['button', 'submit', 'reset', 'checkbox', 'radio', 'file', 'image', 'hidden', 'range', 'color']);

export function isEditable(element: Element | null): boolean {
  if (!element) return false;
  if (element instanceof HTMLTextAreaElement) return true;
  if (element instanceof HTMLInputElement) return !NON_TEXT_INPUT_TYPES.has(element.type);
  return element.getAttribute('contenteditable') === 'true';
}

// A text field keeps its selection to itself; everything else is the document's selection.
function selectedText(document: Document): string {
  const active = document.activeElement;
  if (active instanceof HTMLTextAreaElement || active instanceof HTMLInputElement) {
    const { selectionStart, selectionEnd, value } = active;
    if (selectionStart !== null && selectionEnd !== null && selectionEnd > selectionStart) return value.slice(selectionStart, selectionEnd);
  }
  return document.getSelection()?.toString() ?? '';
}

export function focusedText(document: Document): FocusedText {
  return { selectedText: selectedText(document), isEditable: isEditable(document.activeElement) };
}

// Starts the listener in this window; the returned function removes everything it installed.
export function installHotkeyListener(
  target: Window,
  setting: HotkeySetting,
  deps: ListenerDeps = { core: bridgeCore, clock: pageClock, focusedText: () => focusedText(target.document) },
): () => void {
  const listener = new HotkeyListener(setting, deps);
  listener.start();

  const listening: Promise<UnlistenFn>[] = [
    onHotkeyState((value) => listener.hotkeyState(value)),
    onRecordingCancelled(() => listener.recordingEnded()),
    onRecordingError(() => listener.recordingEnded()),
    onTriggerKeyChanged((name) => listener.triggerKeyChanged(name)),
    onHotkeyConfigChanged(({ key, modifiers }) => listener.hotkeyConfigChanged({ key: key ?? '', modifiers: modifiers ?? [] })),
  ];
  const onKeyDown = (event: KeyboardEvent) => {
    if (listener.keyDown(event.code, event.repeat)) event.preventDefault();
  };
  const onKeyUp = (event: KeyboardEvent) => listener.keyUp(event.code);
  const onBlur = () => listener.blur();
  target.addEventListener('keydown', onKeyDown);
  target.addEventListener('keyup', onKeyUp);
  target.addEventListener('blur', onBlur);

  return () => {
    target.removeEventListener('keydown', onKeyDown);
    target.removeEventListener('keyup', onKeyUp);
    target.removeEventListener('blur', onBlur);
    for (const promise of listening) void promise.then((unlisten) => unlisten()).catch(() => {});
    listener.dispose();
  };
}
