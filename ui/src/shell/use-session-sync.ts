import { useEffect } from 'react';

import { keepUserInfoInStep } from '../account/session-actions';
import { reportEvent } from '../analytics';
import { listenForLoginSuccess } from '../stores/session';
import { settings } from '../stores';

// Session synchronisation between the windows: a sign-in completed in the main window reaches every
// window's store at once; the main window keeps the signed-in user's profile current.
export function useSessionSync(isMain: boolean): void {
  useEffect(() => {
    const listening = listenForLoginSuccess({ isMain, settings, report: reportEvent });
    const stopUserInfo = isMain ? keepUserInfoInStep(settings) : () => {};
    return () => {
      stopUserInfo();
      void listening.then((unlisten) => unlisten()).catch(() => {});
    };
  }, [isMain]);
}
