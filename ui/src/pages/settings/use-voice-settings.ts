// The voice-settings section's state: taken from the settings store's cache when the page opens,
// refreshed from the service while someone is signed in, changed optimistically by the user.
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { getToviSetting, listHotwords, setAuthSid, updateToviSetting, type PolishModeOption } from '../../bridge/commands';
import { serviceFailureKey, showToast } from '../../notice';
import { settings, useSettingsStore, type ToviSettingCache } from '../../stores';
import { VOICE_SETTINGS_TIP } from '../../tips';
import { cacheIsFresh } from './voice-settings';

interface Shown {
  polishMode: string;
  enableSearch: boolean;
}

const cache = () => settings.store.getState().toviSettingCache;
const writeCache = (change: Partial<ToviSettingCache>) => settings.store.getState().setToviSettingCache(change);

// The session cookie the core sends with the next service call.
const pushSession = (apiKey: string) => setAuthSid(apiKey, settings.store.getState().server.uid || null);

export function useVoiceSettings() {
  const { t } = useTranslation();
  const apiKey = useSettingsStore((state) => state.server.apiKey);
  const apiUrl = useSettingsStore((state) => state.server.apiUrl);
  const uid = useSettingsStore((state) => state.server.uid);

  const [shown, setShownState] = useState<Shown>(() => ({ polishMode: cache().polishMode, enableSearch: cache().enableSearch }));
  const [options, setOptions] = useState<PolishModeOption[]>(() => cache().polishModeOptions);
  const [hotwordCount, setHotwordCount] = useState(() => cache().hotwordCount);
  // The handlers read what is shown now, not what their render saw.
  const current = useRef(shown);
  const show = (change: Partial<Shown>) => {
    current.current = { ...current.current, ...change };
    setShownState(current.current);
  };

  useEffect(() => {
    if (!apiKey) return;
    const before = cache();
    if (cacheIsFresh(before, Date.now())) {
      show({ polishMode: before.polishMode, enableSearch: before.enableSearch });
      setOptions(before.polishModeOptions);
      return;
    }
    const startedAt = Date.now();
    pushSession(apiKey)
      .then(() => getToviSetting(apiUrl))
      .then((answer) => {
        const now = cache();
        // The user picked another level while this was under way: their choice stands.
        if (now.cachedAt > startedAt && now.polishMode !== before.polishMode) {
          console.log('[Settings] Skipping stale tovi setting response');
          setOptions(answer.polishModeOptions);
          return;
        }
        const enableSearch = answer.enableSearch ?? true;
        show({ polishMode: answer.polishMode, enableSearch });
        setOptions(answer.polishModeOptions);
        writeCache({ polishMode: answer.polishMode, polishModeOptions: answer.polishModeOptions, enableSearch });
        if (answer.enableSearch === null || answer.enableSearch === undefined) {
          updateToviSetting(apiUrl, { enableSearch: true }).catch((error: unknown) =>
            console.error('[Settings] Failed to sync default enableSearch to server:', error),
          );
        }
      })
      .catch((error: unknown) => console.error('[Settings] Failed to load tovi settings:', error));
    // Another account's uid asks again, subject to the cache rule like any sign-in.
  }, [apiKey, apiUrl, uid]);

  useEffect(() => {
    if (!apiKey) return;
    pushSession(apiKey)
      .then(() => listHotwords(apiUrl))
      .then(
        (words) => {
          setHotwordCount(words.length);
          writeCache({ hotwordCount: words.length });
        },
        () => {}, // the count stays as cached
      );
  }, [apiKey, apiUrl]);

  const refused = (error: unknown) => showToast(t(serviceFailureKey(error)));

  function choosePolishMode(polishMode: string) {
    settings.store.getState().markTipInteracted(VOICE_SETTINGS_TIP);
    const previous = current.current.polishMode;
    if (polishMode === previous) return;
    show({ polishMode });
    writeCache({ polishMode });
    updateToviSetting(apiUrl, { polishMode, enableSearch: current.current.enableSearch }).catch((error: unknown) => {
      console.error('[Settings] Failed to update polish mode:', error);
      show({ polishMode: previous });
      writeCache({ polishMode: previous });
      refused(error);
    });
  }

  function toggleSearch() {
    const previous = current.current.enableSearch;
    const enableSearch = !previous;
    show({ enableSearch });
    writeCache({ enableSearch });
    updateToviSetting(apiUrl, { enableSearch }).catch((error: unknown) => {
      console.error('[Settings] Failed to update enableSearch:', error);
      show({ enableSearch: previous });
      writeCache({ enableSearch: previous });
      refused(error);
    });
  }

  return { signedIn: Boolean(apiKey), ...shown, options, hotwordCount, choosePolishMode, toggleSearch };
}
