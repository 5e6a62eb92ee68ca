import { getCurrentWindow, type WindowHandle } from '../bridge/windows';

const afterTwoFrames = () =>
  new Promise<void>((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve())));

// The core shows the main window held at start (mapped, but nothing of it on the screen), so that
// a desktop never sees it before its page has drawn. Once the first screen is drawn the page lets
// it be seen, unless it was hidden meanwhile (the onboarding took its place).
export async function revealOnceDrawn(window: WindowHandle = getCurrentWindow(), frames = afterTwoFrames): Promise<void> {
  try {
    await frames();
    if (await window.isVisible()) await window.show();
  } catch (error) {
    console.error('[App] Failed to show the main window:', error);
  }
}
