// What the onboarding page tells the core about itself: onboarding mode while it is open, and one
// "shown" report per opening, as soon as the user can actually see the window.
import { useEffect } from 'react';

import { reportEvent } from '../../analytics';
import { setOnboardingMode } from '../../bridge/commands';
import { getCurrentWindow } from '../../bridge/windows';

function sendOnboardingMode(enabled: boolean) {
  setOnboardingMode(enabled).catch((error: unknown) => console.error('[OnboardingV2] Failed to set onboarding mode:', error));
}

export function useOnboardingMode(): void {
  useEffect(() => {
    sendOnboardingMode(true);
    // NOTE: also on "pagehide": a window destroyed with its page gives React no teardown, and the
    // core would stay in onboarding mode (it ends the mode on the window's destruction as well).
    const leave = () => sendOnboardingMode(false);
    window.addEventListener('pagehide', leave);
    return () => {
      window.removeEventListener('pagehide', leave);
      leave();
    };
  }, []);
}

// The window may still be hidden when its page starts (the start-up check shows it a moment later,
// or never, when the onboarding is done): then the first focus of the window counts as shown.
export function useShowGuideReport(): void {
  useEffect(() => {
    let reported = false;
    let visibility: 'asking' | 'visible' | 'hidden' = 'asking';
    let focusedWhileAsking = false;
    const report = (source: 'mount' | 'focus') => {
      if (reported) return;
      reported = true;
      window.removeEventListener('focus', onFocus);
      void reportEvent('tovi_show_guide', { source });
    };
    function onFocus() {
      if (visibility === 'asking') focusedWhileAsking = true;
      else report('focus');
    }
    window.addEventListener('focus', onFocus);
    let stopped = false;
    getCurrentWindow()
      .isVisible()
      .catch((error: unknown) => {
        console.error('[OnboardingV2] Failed to ask whether the window is visible:', error);
        return false;
      })
      .then((visible) => {
        if (stopped) return;
        visibility = visible ? 'visible' : 'hidden';
        if (visible) report('mount');
        else if (focusedWhileAsking) report('focus');
      });
    return () => {
      stopped = true;
      window.removeEventListener('focus', onFocus);
    };
  }, []);
}
