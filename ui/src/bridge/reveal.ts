import { getCurrentWindow, type WindowHandle } from './windows';

const afterTwoFrames = () =>
  new Promise<void>((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve())));

// The core shows a window held (mapped, but nothing of it on the screen) where a desktop must not
// see it before its page has drawn: the main window at start, a card when it comes up. Once the
// page has drawn what it was told it lets the window be seen, unless the window was hidden
// meanwhile (the onboarding took the main window's place, the toast went away).
export async function revealOnceDrawn(window: WindowHandle = getCurrentWindow(), frames = afterTwoFrames): Promise<void> {
  try {
    await frames();
    if (await window.isVisible()) await window.show();
  } catch (error) {
    console.error('[App] Failed to show the window:', error);
  }
}
