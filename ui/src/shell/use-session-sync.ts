import { useEffect } from 'react';

import { reportEvent } from '../analytics';
import { listenForLoginSuccess } from '../stores/session';
import { settings } from '../stores';

// Session synchronisation between the windows: a sign-in completed in the main window reaches every
// window's store at once.
export function useSessionSync(isMain: boolean): void {
  useEffect(() => {
    const listening = listenForLoginSuccess({ isMain, settings, report: reportEvent });
    return () => void listening.then((unlisten) => unlisten()).catch(() => {});
  }, [isMain]);
}
