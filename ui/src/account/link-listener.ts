// The App root's listener for the browser's link back. Kept apart from the sign-in screen, whose
// payload cipher only the pages that sign in need: every window's root loads this module.
import { useEffect } from 'react';

import { reportEvent } from '../analytics';
import { onDeepLinkNewUrl } from '../bridge/app-events';
import { isMainWindow } from '../bridge/core';
import { settings } from '../stores';
import { completeSignInFromLink } from './session-actions';

// Only the main window completes links, so each completes once.
export function useSignInLinkListener(): void {
  useEffect(() => {
    if (!isMainWindow()) return;
    const listening = onDeepLinkNewUrl((urls) => void completeSignInFromLink(urls, { settings, report: reportEvent }));
    return () => void listening.then((unlisten) => unlisten()).catch(() => {});
  }, []);
}
