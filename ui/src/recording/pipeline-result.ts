// Reading the core's "pipeline-complete": what enters the history, the debug record and the usage report.
import { isNetworkLikeError } from '../analytics/error-class';
import type { EventData } from '../analytics/report-event';
import type { HistoryRecord } from '../stores/history-store';
import type { PipelineCompletePayload } from '../bridge/dictation-events';
import type { DebugInfo } from './recording-store';

export const UNKNOWN_ERROR = 'Unknown error';

export const deliveredText = (payload: PipelineCompletePayload) => payload.text ?? '';
const hasContent = (text: string | null | undefined): text is string => !!text && text.trim() !== '';

export const isFailure = (payload: PipelineCompletePayload) => payload.action === 'error';
export const isNetworkFailure = (payload: PipelineCompletePayload) =>
  isFailure(payload) && isNetworkLikeError(deliveredText(payload));

// The history keeps what the user said; the polished text only when it differs from that.
export function historyRecordFor(payload: PipelineCompletePayload, now: number): Omit<HistoryRecord, 'id'> | null {
  const text = deliveredText(payload);
  if (isFailure(payload) || payload.action === 'idle' || !hasContent(text)) return null;
  const original = hasContent(payload.original_text) ? payload.original_text : null;
  const record: Omit<HistoryRecord, 'id'> = {
    text: original ?? text,
    timestamp: now,
    action: payload.action as HistoryRecord['action'],
  };
  if (original !== null && original !== text) record.polishedText = text;
  if (payload.audio_duration !== null && payload.audio_duration !== undefined) record.duration = payload.audio_duration;
  return record;
}

export function debugInfoFrom(payload: PipelineCompletePayload): DebugInfo {
  const text = deliveredText(payload);
  return {
    transcription: text === '' ? null : text,
    action: payload.action,
    shouldPopup: payload.should_popup ?? null,
    shouldReplace: payload.should_replace ?? null,
    isSearch: payload.is_search ?? null,
    finallySelectedText: payload.finally_selected_text ?? null,
    clientTime: payload.client_time ?? null,
    uploadTime: payload.upload_time ?? null,
    modelTime: payload.cost_time ?? null,
    serverTime: payload.total_time ?? null,
    audioDuration: payload.audio_duration ?? null,
    audioSize: payload.audio_size ?? null,
    originalSize: payload.original_size ?? null,
    compressionRatio: payload.compression_ratio ?? null,
  };
}

// A report leaves out the keys whose payload field is absent.
function present(data: EventData): EventData {
  return Object.fromEntries(Object.entries(data).filter(([, value]) => value !== undefined));
}

// The data of "tovi_asr_result".
export function asrResultData(payload: PipelineCompletePayload): EventData {
  const failed = isFailure(payload);
  return present({
    action: payload.action,
    language: payload.language,
    text_len: deliveredText(payload).length,
    audio_len: payload.audio_duration,
    process_duration: payload.total_time,
    is_search: payload.is_search,
    should_popup: payload.should_popup,
    should_replace: payload.should_replace,
    error: failed,
    error_type: failed ? (isNetworkFailure(payload) ? 'network' : 'pipeline') : undefined,
  });
}

// The data of the network "recording_error".
export function networkErrorData(payload: PipelineCompletePayload): EventData {
  const text = deliveredText(payload);
  return {
    error_type: 'network_error',
    error_message: text === '' ? UNKNOWN_ERROR : text,
    action: payload.action,
    audio_duration: payload.audio_duration ?? null,
  };
}
