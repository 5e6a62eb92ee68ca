import { CircleAlert, CircleCheck, Download, RefreshCw } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { ask } from '../bridge/plugins/dialog';
import { getVersion } from '../bridge/plugins/app';
import { useUpdates } from './use-updates';
import './updates.css';

// The settings page's updates section: the running version, then the found update or the check button,
// then the last failure.
export function UpdatesSection() {
  const { t } = useTranslation();
  const { isChecking, isDownloading, updateAvailable, updateReady, updateInfo, downloadProgress, error, ...actions } =
    useUpdates();
  const [version, setVersion] = useState('');

  useEffect(() => {
    getVersion().then(setVersion, (failure) => console.error('Failed to read the app version:', failure));
  }, []);

  // Unlike the card's, this "Restart Now" sits among other settings, so it asks first.
  const confirmRestart = async () => {
    try {
      const yes = await ask(t('settings.updates.restart_required_body', { version: updateInfo?.version ?? '' }), {
        title: t('settings.updates.restart_required_title'),
        kind: 'info',
        yesButtonLabel: t('settings.updates.restart_now'),
        noButtonLabel: t('settings.updates.restart_later'),
      });
      if (yes) await actions.relaunchApp();
    } catch (failure) {
      console.error('Failed to ask for the restart:', failure);
    }
  };

  const showsUpdate = updateInfo !== null && (updateAvailable || isDownloading || updateReady);
  const progress = Math.round(downloadProgress);

  return (
    <section className="updates-section" aria-labelledby="updates-title">
      <h2 id="updates-title">
        <Download size={18} aria-hidden /> {t('settings.updates.title')}
      </h2>
      <div className="updates-row">
        <span>{t('settings.updates.current_version')}</span>
        <span className="updates-version">{version && `v${version}`}</span>
      </div>

      {showsUpdate ? (
        <div className="updates-found">
          <p className="updates-found-title">
            <CircleCheck size={16} aria-hidden /> {t('settings.updates.new_version', { version: updateInfo.version })}
          </p>
          {updateInfo.body && <p className="updates-notes">{updateInfo.body}</p>}
          {isDownloading ? (
            <div className="updates-progress">
              <div className="updates-progress-label">
                <span>{t('settings.updates.downloading')}</span>
                <span>{progress}%</span>
              </div>
              <div className="updates-progress-track" role="progressbar" aria-valuenow={progress} aria-valuemin={0} aria-valuemax={100}>
                <div className="updates-progress-fill" style={{ width: `${progress}%` }} />
              </div>
            </div>
          ) : updateReady ? (
            <button type="button" className="updates-button primary" onClick={() => void confirmRestart()}>
              {t('settings.updates.restart_now')}
            </button>
          ) : (
            <button type="button" className="updates-button primary" onClick={() => void actions.downloadAndInstall()}>
              {t('settings.updates.download_install')}
            </button>
          )}
        </div>
      ) : (
        <button
          type="button"
          className="updates-button secondary wide"
          disabled={isChecking}
          onClick={() => void actions.checkForUpdates()}
        >
          {isChecking ? (
            <>
              <RefreshCw className="updates-spinning" size={16} aria-hidden /> {t('settings.updates.checking')}
            </>
          ) : (
            t('settings.updates.check_update')
          )}
        </button>
      )}

      {error && (
        <p className="updates-error" role="alert">
          <CircleAlert size={16} aria-hidden /> {error}
        </p>
      )}
    </section>
  );
}
