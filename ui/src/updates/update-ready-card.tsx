import { CircleAlert, Download, X } from 'lucide-react';
import { AnimatePresence, LazyMotion, domAnimation, m } from 'motion/react';
import { useTranslation } from 'react-i18next';

import { useUpdates } from './use-updates';
import './updates.css';

// Floats at the bottom of the window while a downloaded update waits. Its "Restart Now" does not ask
// again: the card itself is the question. A failed install or restart shows its reason here, and so
// does a failed download (a silent one too), which would otherwise go unseen outside the settings.
export function UpdateReadyCard() {
  const { t } = useTranslation();
  const { updateReady, downloadFailed, error, updateInfo, relaunchApp, dismissUpdate } = useUpdates();
  const title = t(updateReady ? 'settings.updates.restart_required_title' : 'settings.updates.download_failed');
  return (
    <div className="update-card-dock">
      {/* Only the features a card that fades and moves needs, so the bundle stays small. */}
      <LazyMotion features={domAnimation}>
        <AnimatePresence>
          {(updateReady || downloadFailed) && (
            <m.section
              className="update-card"
              role="dialog"
              aria-label={title}
              initial={{ opacity: 0, y: 50, scale: 0.9 }}
              animate={{ opacity: 1, y: 0, scale: 1 }}
              exit={{ opacity: 0, y: 20, scale: 0.9 }}
            >
              <header className="update-card-header">
                <Download className="update-card-icon" size={18} aria-hidden />
                <h2>{title}</h2>
                <button type="button" className="update-card-close" aria-label={t('common.close')} onClick={dismissUpdate}>
                  <X size={16} aria-hidden />
                </button>
              </header>
              {updateReady && <p>{t('settings.updates.restart_required_body', { version: updateInfo?.version ?? '' })}</p>}
              {error && (
                <p className="updates-error" role="alert">
                  <CircleAlert size={16} aria-hidden /> {error}
                </p>
              )}
              {updateReady && (
                <div className="update-card-actions">
                  <button type="button" className="updates-button primary" onClick={() => void relaunchApp()}>
                    {t('settings.updates.restart_now')}
                  </button>
                  <button type="button" className="updates-button secondary" onClick={dismissUpdate}>
                    {t('settings.updates.restart_later')}
                  </button>
                </div>
              )}
              <div className="update-card-bar" />
            </m.section>
          )}
        </AnimatePresence>
      </LazyMotion>
    </div>
  );
}
