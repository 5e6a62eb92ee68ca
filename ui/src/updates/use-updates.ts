import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';

import { reportEvent } from '../analytics';
import { createUpdateFlow, type Translate } from './update-flow';

// This page's update flow: one state for all its components.
export const updates = createUpdateFlow({ report: (eventName, data) => void reportEvent(eventName, data) });

// Lookups in the language the page shows at the moment of the lookup.
export function useTranslate(): Translate {
  const { i18n } = useTranslation();
  return useMemo(() => (key, values) => i18n.t(key, values), [i18n]);
}

// The update state and its operations, for the page's components.
export function useUpdates() {
  const state = updates.store();
  const translate = useTranslate();
  return {
    ...state,
    isUpdating: state.isDownloading,
    checkForUpdates: (silent = false) => updates.checkForUpdates(translate, silent),
    downloadAndInstall: () => updates.downloadAndInstall(translate),
    relaunchApp: () => updates.relaunchApp(translate),
    dismissUpdate: updates.dismissUpdate,
  };
}
