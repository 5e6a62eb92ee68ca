import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { DialogOverlay } from '../../components/dialog-overlay';
import { getLastRecordingOgg, getLastRecordingWav, getSessionLog } from '../../bridge/commands';
import { openPath } from '../../bridge/plugins/opener';
import type { AudioDurationInfo } from '../../bridge/dictation-events';
import type { DebugInfo } from '../../recording';
import {
  diagnosticsText,
  folderOf,
  kilobytes,
  LIMITS,
  quoted40,
  ratio,
  seconds,
  tone,
} from './debug-figures';

type Format = 'wav' | 'ogg';

const ACTION_TONES: Record<string, string> = { pasted: 'green', replaced: 'blue', popup: 'orange', error: 'red' };

// Plays the last recording in the page; one at a time, released when it ends, fails or the page goes.
function usePlayback() {
  const [playing, setPlaying] = useState<Format | null>(null);
  const audio = useRef<HTMLAudioElement | null>(null);
  const objectUrl = useRef<string | null>(null);
  const attempt = useRef(0);

  const release = () => {
    if (objectUrl.current) URL.revokeObjectURL(objectUrl.current);
    objectUrl.current = null;
  };
  const stop = () => {
    attempt.current += 1;
    const element = audio.current;
    if (element) {
      element.pause();
      element.removeAttribute('src');
    }
    release();
    setPlaying(null);
  };
  const play = async (format: Format) => {
    stop();
    const mine = attempt.current;
    setPlaying(format);
    const finish = () => {
      if (attempt.current !== mine) return;
      release();
      setPlaying(null);
    };
    try {
      const bytes = await (format === 'wav' ? getLastRecordingWav() : getLastRecordingOgg());
      if (attempt.current !== mine) return;
      objectUrl.current = URL.createObjectURL(
        new Blob([new Uint8Array(bytes)], { type: format === 'wav' ? 'audio/wav' : 'audio/ogg' }),
      );
      const element = (audio.current ??= new Audio());
      element.onended = finish;
      element.onerror = finish;
      element.src = objectUrl.current;
      await element.play();
    } catch (error) {
      console.error(`[Home] Failed to play the ${format} recording:`, error);
      finish();
    }
  };
  useEffect(() => stop, []);
  return { playing, play, stop };
}

function Dialog({ title, children, onClose }: { title: React.ReactNode; children: React.ReactNode; onClose(): void }) {
  return (
    <DialogOverlay onClose={onClose}>
      <div className="home-dialog" role="dialog">
        <h2>{title}</h2>
        {children}
      </div>
    </DialogOverlay>
  );
}

function CopyButton({ text, label, copiedLabel }: { text: string; label: string; copiedLabel?: string }) {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), 2000);
    return () => clearTimeout(timer);
  }, [copied]);
  const copy = () =>
    navigator.clipboard.writeText(text).then(
      () => setCopied(true),
      (error) => console.error('[Home] Copy failed:', error),
    );
  return (
    <button type="button" onClick={() => void copy()}>
      {copied && copiedLabel ? copiedLabel : label}
    </button>
  );
}

function Figure({ label, value, colour }: { label: string; value: string; colour?: string }) {
  return (
    <span className="home-figure">
      {label}: <span className={colour ? `home-tone-${colour}` : undefined}>{value}</span>
    </span>
  );
}

// A time in ms, coloured by its limits; "-" while unknown.
function Timed({ label, value, limits }: { label: string; value: number | null; limits: readonly [number, number] }) {
  if (value === null) return <Figure label={label} value="-" />;
  return <Figure label={label} value={`${value}ms`} colour={tone(value, ...limits)} />;
}

export function DeveloperPanel({
  debugInfo,
  logPath,
  diagnostics,
}: {
  debugInfo: DebugInfo;
  logPath: string | null;
  diagnostics: AudioDurationInfo | null;
}) {
  const { t } = useTranslation();
  const { playing, play, stop } = usePlayback();
  const [diagnosticsOpen, setDiagnosticsOpen] = useState(false);
  const [sessionLog, setSessionLog] = useState<string | null>(null);
  const none = t('common.none');
  const info = debugInfo;
  const canPlay = (info.audioSize ?? 0) > 0 && playing === null;

  const openSessionLog = () =>
    getSessionLog().then(
      (text) => setSessionLog(text),
      (error) => setSessionLog(`Failed to get session log: ${String(error)}`),
    );
  const openLogFolder = () => {
    if (logPath) openPath(folderOf(logPath)).catch((error) => console.error('[Home] Failed to open the log folder:', error));
  };
  const playButton = (format: Format) => (
    <button
      type="button"
      title={t(`home.debug.play_${format}`)}
      disabled={!canPlay}
      onClick={() => void play(format)}
      data-play={format}
    >
      {playing === format ? t('home.play_button.playing') : t(`home.play_button.${format}`)}
    </button>
  );
  const overhead = info.clientTime !== null && info.serverTime !== null ? info.clientTime - info.serverTime : null;

  return (
    <section className="home-dev-panel" data-panel="developer">
      <div>
        {t('home.debug.transcript')} {info.transcription === null ? none : quoted40(info.transcription)}
      </div>
      <div>
        {t('home.debug.action')}{' '}
        <span className={`home-tone-${ACTION_TONES[info.action ?? ''] ?? 'grey'}`}>{info.action ?? none}</span>
      </div>
      <div>
        {t('home.debug.should_popup')}{' '}
        {info.shouldPopup === null ? (
          none
        ) : info.shouldPopup ? (
          <span className="home-tone-orange">{t('home.debug.true_popup')}</span>
        ) : (
          <span className="home-tone-green">{t('home.debug.false_paste')}</span>
        )}
      </div>
      <div>
        isSearch:{' '}
        {info.isSearch === null ? none : info.isSearch ? <span className="home-tone-purple">true (搜索)</span> : 'false'}
      </div>
      <div>finallyText: {info.finallySelectedText === null ? none : quoted40(info.finallySelectedText)}</div>
      <div className="home-figures">
        <Figure label={t('home.debug.audio_duration')} value={seconds(info.audioDuration)} />
        <Figure label={t('home.debug.original_size')} value={kilobytes(info.originalSize)} />
        <Figure label={t('home.debug.ogg_size')} value={kilobytes(info.audioSize)} />
        <Figure label={t('home.debug.compression_ratio')} value={ratio(info.compressionRatio)} />
      </div>
      <div className="home-playback">
        {t('common.play')}: {playButton('wav')}
        {playButton('ogg')}
        {playing !== null && (
          <button type="button" title={t('home.debug.stop_playback')} onClick={stop}>
            {t('common.stop')}
          </button>
        )}
      </div>
      <div>
        {t('home.debug.client_stats')} <Timed label={t('home.debug.upload_req')} value={info.uploadTime} limits={LIMITS.upload} />{' '}
        <Timed label={t('home.debug.total_time')} value={info.clientTime} limits={LIMITS.total} />
      </div>
      <div>
        {t('home.debug.server_stats')} <Timed label={t('home.debug.model_proc')} value={info.modelTime} limits={LIMITS.model} />{' '}
        <Timed label={t('home.debug.server_total')} value={info.serverTime} limits={LIMITS.serverTotal} />
      </div>
      {overhead !== null && (
        <div data-row="network">
          {t('home.debug.network')}{' '}
          <Timed label={t('home.debug.network_overhead')} value={overhead} limits={LIMITS.overhead} />{' '}
          <Figure
            label={t('home.debug.network_ratio')}
            value={info.clientTime ? `${((overhead / info.clientTime) * 100).toFixed(0)}%` : '-'}
          />
        </div>
      )}
      <div>
        {t('home.debug.log_file')}{' '}
        {logPath ? (
          <button
            type="button"
            className="home-log-path"
            title={`${t('home.debug.click_to_open')}\n${logPath}`}
            onClick={openLogFolder}
          >
            {logPath}
          </button>
        ) : (
          t('home.debug.log_not_found')
        )}
      </div>
      <div className="home-dev-buttons">
        <button type="button" disabled={diagnostics === null} onClick={() => setDiagnosticsOpen(true)}>
          Audio Diagnostics{diagnostics?.has_mismatch && <span className="home-tone-red"> !</span>}
        </button>
        <button type="button" onClick={() => void openSessionLog()}>
          Session Log
        </button>
      </div>
      {diagnosticsOpen && diagnostics && (
        <Dialog
          title={
            <>
              Audio Duration Diagnostics{diagnostics.has_mismatch && <span className="home-tone-red"> MISMATCH</span>}
            </>
          }
          onClose={() => setDiagnosticsOpen(false)}
        >
          <pre>{diagnosticsText(diagnostics)}</pre>
          <div className="home-dialog-actions">
            <CopyButton text={diagnosticsText(diagnostics)} label="Copy Diagnostics" copiedLabel="Copied!" />
            <button type="button" onClick={() => setDiagnosticsOpen(false)}>
              Close
            </button>
          </div>
        </Dialog>
      )}
      {sessionLog !== null && (
        <Dialog title="Session Log (last 500 lines)" onClose={() => setSessionLog(null)}>
          <pre className="home-session-log">{sessionLog === '' ? '(empty)' : sessionLog}</pre>
          <div className="home-dialog-actions">
            <CopyButton text={sessionLog} label={t('common.copy')} />
            <button type="button" onClick={() => setSessionLog(null)}>
              {t('common.close')}
            </button>
          </div>
        </Dialog>
      )}
    </section>
  );
}
