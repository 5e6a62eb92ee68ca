import { useEffect, useRef } from 'react';
import { useNavigate } from 'react-router-dom';

import {
  onOpenFeedback,
  onOpenHomepage,
  onOpenSettings,
  onOpenSettingsFromTip,
  onOpenSettingsLogin,
} from '../bridge/app-events';
import { showMainWindow } from '../bridge/commands';
import type { UnlistenFn } from '../bridge/events';

async function showMain() {
  try {
    await showMainWindow();
  } catch (error) {
    console.error('[App] Failed to show main window:', error);
  }
}

// Main window: the tray's and the other windows' requests for a page.
export function NavigationListeners({ isMain }: { isMain: boolean }) {
  const navigate = useNavigate();
  // The listeners stay for the page's life; they always use the current navigation.
  const navigateRef = useRef(navigate);
  navigateRef.current = navigate;

  useEffect(() => {
    if (!isMain) return;
    const go = (path: string) => navigateRef.current(path);
    const listening: Promise<UnlistenFn>[] = [
      onOpenSettings(() => go('/settings')),
      onOpenFeedback(() => go('/settings?feedback=true')),
      onOpenHomepage(() => go('/')),
      onOpenSettingsLogin(async () => {
        console.log('[App] Received open-settings-login event, showing main window and navigating to /settings');
        await showMain();
        go('/settings?autoLogin=true');
      }),
      onOpenSettingsFromTip(async () => {
        console.log('[App] Received open-settings-from-tip event, navigating to /settings');
        await showMain();
        go('/settings');
      }),
    ];
    return () => listening.forEach((promise) => void promise.then((unlisten) => unlisten()).catch(() => {}));
  }, [isMain]);

  return null;
}
