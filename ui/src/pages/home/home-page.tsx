import { Bug, CircleHelp, Mic, Settings } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';

import { getDebugLogPath, getDebugMode, setDebugMode } from '../../bridge/commands';
import { onAudioDurationInfo } from '../../bridge/dictation-events';
import { getVersion } from '../../bridge/plugins/app';
import { regionConfig } from '../../config/region';
import { useRecordingStore } from '../../recording';
import { useSettingsStore } from '../../stores';
import { useDevMode } from '../../stores/dev-mode';
import type { AudioDurationInfo } from '../../bridge/dictation-events';
import { DeveloperPanel } from './developer-panel';
import { keyCapText } from './key-cap';
import { RecentHistory } from './recent-history';
import './home-page.css';

type Phase = 'recording_handsfree' | 'recording' | 'processing' | 'ready';

function phaseOf(status: string, toastStatus: string): Phase {
  if (toastStatus === 'recording-handsfree') return 'recording_handsfree';
  if (toastStatus === 'recording') return 'recording';
  if (toastStatus === 'processing' || status === 'processing') return 'processing';
  return 'ready';
}

const TAGLINES: Record<Phase, string> = {
  recording_handsfree: 'home.tagline.recording_handsfree',
  recording: 'home.tagline.recording',
  processing: 'home.tagline.processing',
  ready: 'home.tagline.idle',
};

// What the core says about debug mode, the log file and the version, asked once when the page opens.
function useCoreFacts() {
  const [debugMode, setDebugModeShown] = useState(false);
  const [logPath, setLogPath] = useState<string | null>(null);
  const [version, setVersion] = useState('');
  useEffect(() => {
    getDebugMode().then(setDebugModeShown, (error) => {
      console.error('[Home] Failed to read debug mode:', error);
      setDebugModeShown(true);
    });
    getDebugLogPath().then(setLogPath, (error) => console.error('[Home] Failed to read the log path:', error));
    getVersion().then(setVersion, (error) => console.error('[Home] Failed to read the version:', error));
  }, []);
  const toggleDebugMode = () =>
    setDebugMode(!debugMode).then(
      () => setDebugModeShown(!debugMode),
      (error) => console.error('[Home] Failed to set debug mode:', error),
    );
  return { debugMode, toggleDebugMode, logPath, version };
}

// The last "audio-duration-info" heard while the page is shown.
function useDurationDiagnostics(): AudioDurationInfo | null {
  const [info, setInfo] = useState<AudioDurationInfo | null>(null);
  useEffect(() => {
    const listening = onAudioDurationInfo(setInfo);
    return () => void listening.then((unlisten) => unlisten()).catch(() => {});
  }, []);
  return info;
}

export function HomePage() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { appName, brandName } = regionConfig();
  const isDevMode = useDevMode((state) => state.isDevMode);
  const status = useRecordingStore((state) => state.status);
  const toastStatus = useRecordingStore((state) => state.toastStatus);
  const transcription = useRecordingStore((state) => state.transcription);
  const debugInfo = useRecordingStore((state) => state.debugInfo);
  const hotkey = useSettingsStore((state) => state.hotkey);
  const { debugMode, toggleDebugMode, logPath, version } = useCoreFacts();
  const diagnostics = useDurationDiagnostics();

  const phase = phaseOf(status, toastStatus);
  const recording = phase === 'recording' || phase === 'recording_handsfree';
  const showPanel = isDevMode && debugMode;

  return (
    <main className={showPanel ? 'home home-scrolls' : 'home'} data-page="home">
      <header className="home-header">
        <span className="home-brand">{brandName}</span>
        <span className="home-header-actions">
          {isDevMode && (
            <button
              type="button"
              className={debugMode ? 'home-debug-on' : undefined}
              title={t(debugMode ? 'home.debug_mode_hint' : 'home.debug_mode_toggle')}
              aria-pressed={debugMode}
              data-control="debug-mode"
              onClick={() => void toggleDebugMode()}
            >
              <Bug size={16} aria-hidden="true" />
            </button>
          )}
          <button type="button" aria-label={t('settings.title')} onClick={() => navigate('/settings')}>
            <Settings size={16} aria-hidden="true" />
          </button>
          <button type="button" aria-label={t('tutorial.title')} onClick={() => navigate('/tutorial')}>
            <CircleHelp size={16} aria-hidden="true" />
          </button>
        </span>
      </header>

      <div className="home-centre">
        <div className={recording ? 'home-badge home-badge-on' : 'home-badge'} data-badge={recording ? 'on' : 'off'}>
          <Mic size={32} aria-hidden="true" />
        </div>
        <h1 className={recording ? 'home-status home-status-on' : 'home-status'}>
          {t(`home.status.${phase}`, { appName })}
        </h1>
        <p className="home-tagline">{t(TAGLINES[phase], { appName })}</p>
        <p className="home-hint" style={{ opacity: recording ? 0 : 1 }}>
          {t('home.hold')} <kbd className="home-keycap">{keyCapText(hotkey)}</kbd> {t('home.to_record')}
        </p>
      </div>

      {showPanel && (
        <>
          <p className="home-debug-hint">{t('home.debug_mode_hint')}</p>
          <DeveloperPanel debugInfo={debugInfo} logPath={logPath} diagnostics={diagnostics} />
        </>
      )}
      {isDevMode && transcription && (
        <section className="home-transcription">
          <strong>{t('home.transcription_label')}</strong> {transcription}
        </section>
      )}
      <RecentHistory dimmed={status === 'recording' || toastStatus === 'recording'} />
      <footer className="home-footer">v{version}</footer>
    </main>
  );
}
