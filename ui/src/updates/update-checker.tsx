import { useEffect } from 'react';

import { isMainWindow } from '../bridge';
import { UpdateReadyCard } from './update-ready-card';
import { startUpdateScheduler } from './update-scheduler';
import { updates, useTranslate } from './use-updates';

const firstCheck = { made: false };

// In the App root of every window; only the main window looks for updates, so only its card shows.
export function UpdateChecker() {
  const translate = useTranslate();
  useEffect(() => {
    if (!isMainWindow()) return;
    return startUpdateScheduler({ flow: updates, translate, firstCheck });
  }, [translate]);
  return <UpdateReadyCard />;
}
