// This window's recording store and its supervision, wired to the core, the stores and the banner.
import { useEffect } from 'react';
import { getI18n } from 'react-i18next';

import { reportEvent } from '../analytics';
import { currentLabel, isMainWindow } from '../bridge/core';
import {
  dismissFeatureTip,
  frontendHandsFreeToggle,
  frontendHotkeyReleased,
  hideToastWindow,
  showFeatureTip,
} from '../bridge/commands';
import {
  onAsrRetry,
  onPipelineComplete,
  onRecordingCancelled,
  onRecordingDiscarded,
  onRecordingError,
  onRecordingStarted,
  onRecordingStopped,
} from '../bridge/dictation-events';
import type { UnlistenFn } from '../bridge/events';
import { showToast } from '../notice';
import { history } from '../stores';
import { mirrorOntoPage } from './page-mirror';
import { createRecordingStore } from './recording-store';
import { createSupervision, type Supervision } from './supervision';

export const useRecordingStore = createRecordingStore();

let supervision: Supervision | undefined;

function pageSupervision(): Supervision {
  supervision ??= createSupervision({
    isMain: isMainWindow(),
    store: useRecordingStore,
    translate: (key) => getI18n().t(key),
    report: (eventName, data, value) => void reportEvent(eventName, data, value),
    addRecord: (record) => history.store.getState().addRecord(record),
    showBanner: (message) => showToast(message, 'error'),
    now: Date.now,
    core: { showFeatureTip, frontendHandsFreeToggle, frontendHotkeyReleased, dismissFeatureTip, hideToastWindow },
  });
  return supervision;
}

// Every window: what a "toast-status" does to the store.
export function applyToastStatus(status: string): void {
  pageSupervision().toastStatus(status);
}

// The main and toast windows follow the dictation; the toast only to count down the time left.
const FOLLOWING_WINDOWS = new Set(['main', 'toast']);

export function useRecordingListeners(): void {
  useEffect(() => {
    if (!FOLLOWING_WINDOWS.has(currentLabel())) return;
    const watched = pageSupervision();
    const listening: Promise<UnlistenFn>[] = [
      onRecordingStarted(() => watched.recordingStarted()),
      onRecordingStopped((seconds) => watched.recordingStopped(seconds)),
      onPipelineComplete((payload) => watched.pipelineComplete(payload)),
      onRecordingCancelled(() => watched.recordingCancelled()),
      onRecordingDiscarded(() => watched.recordingCancelled()),
      onAsrRetry((retry) => watched.asrRetry(retry)),
      onRecordingError((text) => watched.recordingError(text)),
    ];
    const stopMirror = mirrorOntoPage(useRecordingStore, document.documentElement);
    return () => {
      listening.forEach((promise) => void promise.then((unlisten) => unlisten()).catch(() => {}));
      stopMirror();
      watched.dispose();
    };
  }, []);
}

export { SESSION_LIMIT_S, WARNING_LEAD_S, WARNING_AT_S } from './session-limit';
export type { RecordingState, RecordingStatus, ToastStatus, DebugInfo } from './recording-store';
