import { useEffect } from 'react';

import { currentLabel, isMainWindow } from './bridge';
import { logFromFrontend } from './bridge/commands';

// The root of every window's page. For now it announces the window to the core's log; the routes,
// stores and listeners come next.
export function App() {
  useEffect(() => {
    logFromFrontend(`[Sync] Window init: label=${currentLabel()}, isMainWindow=${isMainWindow()}`).catch(() => {});
  }, []);
  return null;
}
