// One window's view of the dictation the core runs: the recording store follows the core's events,
// a 1 s timer counts the recording, and the main window alone acts outward (the session limit,
// history, banner, usage reports) so that each happens once.
import type { EventData } from '../analytics/report-event';
import type { AsrRetry, PipelineCompletePayload } from '../bridge/dictation-events';
import type { HistoryRecord } from '../stores/history-store';
import { RECORDING_ENDED_TIP, RECORDING_WARNING_TIP } from '../tips/tip-types';
import { recordingErrorView } from './error-messages';
import {
  asrResultData,
  debugInfoFrom,
  deliveredText,
  historyRecordFor,
  isFailure,
  isNetworkFailure,
  networkErrorData,
  UNKNOWN_ERROR,
} from './pipeline-result';
import { EMPTY_DEBUG_INFO, type RecordingStore } from './recording-store';
import { SESSION_LIMIT_S, WARNING_AT_S } from './session-limit';

export const TOO_SHORT_S = 0.3;
export const COMPLETE_SHOWN_MS = 2000;
export const ERROR_SHOWN_MS = 5000;
const TICK_MS = 1000;

export interface SupervisionParts {
  isMain: boolean;
  store: RecordingStore;
  translate(key: string): string;
  // Never fails; nobody waits for it.
  report(eventName: string, data?: EventData, value?: number): void;
  addRecord(record: Omit<HistoryRecord, 'id'>): void;
  showBanner(message: string): void;
  now(): number;
  core: {
    showFeatureTip(tipType: string): Promise<unknown>;
    frontendHandsFreeToggle(): Promise<unknown>;
    frontendHotkeyReleased(): Promise<unknown>;
    dismissFeatureTip(): Promise<unknown>;
    hideToastWindow(): Promise<unknown>;
  };
}

export type Supervision = ReturnType<typeof createSupervision>;

const isRecordingToast = (status: string) => status === 'recording' || status === 'recording-handsfree';

export function createSupervision(parts: SupervisionParts) {
  const { isMain, store, core } = parts;
  const state = () => store.getState();

  let elapsed = 0;
  let ticker: ReturnType<typeof setInterval> | undefined;
  let outcomeSent = false;
  let endedByLimit = false;
  // Bumped by every "recording-started": a return to idle planned for an older dictation must not
  // overwrite the status, error or text of the one running now.
  let dictation = 0;
  const returns = new Set<ReturnType<typeof setTimeout>>();

  const unanswered = (what: string) => (error: unknown) => console.error(`[Recording] ${what} failed:`, error);

  function returnToIdleLater(ms: number, apply: () => void) {
    const planned = dictation;
    const timer = setTimeout(() => {
      returns.delete(timer);
      if (planned === dictation) apply();
    }, ms);
    returns.add(timer);
  }

  // At most one outcome per recording, and only the main window reports it.
  function reportOutcome(send: () => void) {
    if (!isMain || outcomeSent) return;
    outcomeSent = true;
    send();
  }

  function stopTimer() {
    clearInterval(ticker);
    ticker = undefined;
  }

  function startTimer() {
    stopTimer();
    elapsed = 0;
    state().setDuration(0);
    ticker = setInterval(tick, TICK_MS);
  }

  function tick() {
    elapsed += 1;
    state().incrementDuration();
    if (!isMain) return;
    const handsFree = state().toastStatus === 'recording-handsfree';
    if (elapsed === WARNING_AT_S && handsFree) core.showFeatureTip(RECORDING_WARNING_TIP).catch(unanswered('warning tip'));
    if (elapsed < SESSION_LIMIT_S) return;
    // Repeats every tick until the core ends the recording and the timer stops.
    if (handsFree) {
      endedByLimit = true;
      core.showFeatureTip(RECORDING_ENDED_TIP).catch(unanswered('ended tip'));
      core.frontendHandsFreeToggle().catch(unanswered('hands-free toggle'));
    } else {
      core.frontendHotkeyReleased().catch(unanswered('hotkey release'));
    }
  }

  return {
    toastStatus(status: string) {
      state().setToastStatus(status);
      if (isRecordingToast(status)) state().setStatus('recording');
      else if (status === 'processing') state().setStatus('processing');
      else if (status === 'hidden') state().setStatus('idle');
      // The ended tip goes as soon as the dictation it belongs to is over.
      if (status === 'hidden' && endedByLimit) {
        endedByLimit = false;
        if (isMain) core.dismissFeatureTip().catch(() => {});
      }
    },

    recordingStarted() {
      dictation += 1;
      store.setState({ status: 'recording', error: null });
      startTimer();
      outcomeSent = false;
      if (isMain) parts.report('tovi_start', { source: 'hotkey' });
    },

    recordingStopped(seconds: number) {
      stopTimer();
      const rounded = Math.round(seconds);
      state().setDuration(rounded);
      if (seconds < TOO_SHORT_S) {
        reportOutcome(() => parts.report('tovi_too_short', { duration: seconds }, rounded));
        state().setStatus('idle');
        return;
      }
      reportOutcome(() => parts.report('tovi_close', { duration: seconds }, rounded));
      state().setStatus('processing');
      const { isSearch, finallySelectedText } = state().debugInfo;
      state().setDebugInfo({ ...EMPTY_DEBUG_INFO, isSearch, finallySelectedText });
    },

    pipelineComplete(payload: PipelineCompletePayload) {
      const text = deliveredText(payload);
      if (isMain) parts.report('tovi_asr_result', asrResultData(payload));
      if (isFailure(payload)) {
        state().setError(text === '' ? UNKNOWN_ERROR : text);
        if (isMain && isNetworkFailure(payload)) parts.report('recording_error', networkErrorData(payload));
        state().setTranscription(null);
        returnToIdleLater(ERROR_SHOWN_MS, () => state().setError(null));
      } else {
        if (text !== '') state().setTranscription(text);
        const record = isMain ? historyRecordFor(payload, parts.now()) : null;
        if (record) parts.addRecord(record);
        if (payload.action === 'idle') {
          state().setStatus('idle');
        } else {
          state().setStatus('complete');
          returnToIdleLater(COMPLETE_SHOWN_MS, () => store.setState({ status: 'idle', transcription: null }));
        }
      }
      state().setDebugInfo(debugInfoFrom(payload));
    },

    recordingCancelled() {
      stopTimer();
      reportOutcome(() => parts.report('tovi_cancel', {}));
      // The core hides the toast itself; asking again while the pill shows a recording could hide
      // the pill of a recording that started meanwhile.
      if (isRecordingToast(state().toastStatus)) {
        state().setError(null);
        return;
      }
      core
        .hideToastWindow()
        .catch(unanswered('hiding the toast'))
        .finally(() => state().setError(null));
    },

    asrRetry(retry: AsrRetry) {
      if (!isMain) return;
      const { success, first_error, last_error, attempts } = retry;
      parts.report('asr_retry', { success, first_error, last_error, attempts });
    },

    recordingError(text: string) {
      stopTimer();
      const view = recordingErrorView(text, parts.translate);
      state().setError(view.message);
      if (isMain && view.inBanner) parts.showBanner(view.message);
      reportOutcome(() => {
        parts.report('tovi_error', { error: text });
        parts.report('recording_error', { error_type: view.errorType, error_message: text });
      });
      returnToIdleLater(ERROR_SHOWN_MS, () => state().setError(null));
    },

    // The page goes away.
    dispose() {
      stopTimer();
      returns.forEach(clearTimeout);
      returns.clear();
    },
  };
}
