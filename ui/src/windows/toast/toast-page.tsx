import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';

import { onToastStatus } from '../../bridge/app-events';
import { cancelHandsfreeRecording, frontendHandsFreeToggle } from '../../bridge/commands';
import { onAudioLevel } from '../../bridge/dictation-events';
import type { UnlistenFn } from '../../bridge/events';
import { revealOnceDrawn } from '../../bridge/reveal';
import { useTransparentPage } from '../../components/transparent-page';
import { useRecordingStore } from '../../recording';
import { countdownText } from './countdown';
import { LevelBars } from './level-bars';
import styles from './toast-pill.module.css';

// The core shows, places and hides this window and says what to draw; the page only draws it and
// passes the two hands-free buttons on.
export function ToastPage() {
  useTransparentPage();
  useEffect(() => {
    const { setToastStatus, setAudioLevel } = useRecordingStore.getState();
    const listening: Promise<UnlistenFn>[] = [
      onToastStatus((status) => {
        console.log('[Toast] Status changed:', status);
        setToastStatus(status);
        if (status !== 'hidden') void revealOnceDrawn();
      }),
      onAudioLevel(setAudioLevel),
    ];
    return () => listening.forEach((promise) => void promise.then((unlisten) => unlisten()).catch(() => {}));
  }, []);

  const toastStatus = useRecordingStore((state) => state.toastStatus);
  if (toastStatus === 'hidden') return <main data-page="toast" />;
  return (
    <main data-page="toast" className={styles.area}>
      <div className={styles.pill} data-toast-status={toastStatus}>
        <PillContent status={toastStatus} />
      </div>
    </main>
  );
}

const send = (command: () => Promise<unknown>) => () => void command().catch(() => {});

function PillContent({ status }: { status: string }) {
  const { t } = useTranslation();
  const level = useRecordingStore((state) => state.audioLevel);
  const countdown = useRecordingStore((state) => countdownText(state.toastStatus, state.duration));
  switch (status) {
    case 'recording':
      return (
        <>
          <LevelBars key="hold" count={5} phase={0.8} gap={3} level={level} />
          <span className={styles.label}>{t('toast.listening')}</span>
        </>
      );
    case 'recording-handsfree':
      return (
        <>
          <button type="button" className={`${styles.button} ${styles.cancel}`} aria-label={t('common.cancel')} onClick={send(cancelHandsfreeRecording)}>
            <svg width="14" height="14" viewBox="0 0 14 14" fill="none" aria-hidden="true">
              <path d="M3.5 3.5L10.5 10.5M10.5 3.5L3.5 10.5" stroke="#f87171" strokeWidth="2" strokeLinecap="round" />
            </svg>
          </button>
          <LevelBars key="hands-free" count={9} phase={0.6} gap={2} level={level} />
          {countdown && <span className={styles.countdown} data-countdown>{countdown}</span>}
          <button type="button" className={`${styles.button} ${styles.finish}`} aria-label={t('common.confirm')} onClick={send(frontendHandsFreeToggle)}>
            <svg width="14" height="14" viewBox="0 0 14 14" fill="none" aria-hidden="true">
              <path d="M3 7L6 10L11 4" stroke="#4ade80" strokeWidth="2" strokeLinecap="round" strokeLinejoin="round" />
            </svg>
          </button>
        </>
      );
    case 'processing':
      return (
        <>
          <span className={`${styles.dots} ${styles.thinkingDots}`} data-dots="thinking">
            {[0, 1, 2].map((i) => <span key={i} className={styles.thinkingDot} />)}
          </span>
          <span className={styles.label}>{t('toast.thinking')}</span>
        </>
      );
    case 'login-dots':
      return (
        <span className={`${styles.dots} ${styles.loginDots}`} data-dots="login">
          {Array.from({ length: 8 }, (_, i) => <span key={i} className={styles.loginDot} />)}
        </span>
      );
    default:
      return null;
  }
}
