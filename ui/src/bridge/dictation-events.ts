// The core's events about a dictation and its windows, each behind a typed wrapper.
import { listen, type UnlistenFn } from './events';

const on =
  <T = void>(event: string) =>
  (handler: (payload: T) => void): Promise<UnlistenFn> =>
    listen<T>(event, (message) => handler(message.payload));

export interface AsrRetry {
  success: boolean;
  first_error: string;
  last_error: string | null;
  attempts: number;
}

// Every key but "action" may be missing (an error carries only the first four).
export interface PipelineCompletePayload {
  action: string;
  text?: string | null;
  language?: string | null;
  finally_selected_text?: string | null;
  original_text?: string | null;
  normalized_text?: string | null;
  should_popup?: boolean | null;
  should_replace?: boolean | null;
  is_search?: boolean | null;
  cost_time?: number | null;
  total_time?: number | null;
  client_time?: number | null;
  upload_time?: number | null;
  audio_duration?: number | null;
  audio_size?: number | null;
  original_size?: number | null;
  compression_ratio?: number | null;
}

export const onRecordingStarted = on('recording-started');
// The recording's length in seconds.
export const onRecordingStopped = on<number>('recording-stopped');
export const onPipelineComplete = on<PipelineCompletePayload>('pipeline-complete');
export const onRecordingCancelled = on('recording-cancelled');
export const onRecordingDiscarded = on('recording-discarded');
export const onAsrRetry = on<AsrRetry>('asr-retry');
// The core's error text.
export const onRecordingError = on<string>('recording-error');
// The microphone level, 0..1.
export const onAudioLevel = on<number>('audio-level');
// The microphone test's level, 0..1, while a test runs.
export const onMicLevel = on<number>('mic-level');
// Sent to the login-prompt window each time the core shows it.
export const onLoginPromptShown = on('login-prompt-shown');
// Sent to the feature-tip window with the tip type each time the core shows it.
export const onFeatureTipShown = on<string>('feature-tip-shown');
// Facts about a stopped recording's length: the captured samples against the encoded Ogg.
export interface AudioDurationInfo {
  pcm_duration_ms: number;
  ogg_duration_ms: number;
  diff_ms: number;
  diff_ratio_percent: string;
  sample_rate: number;
  channels: number;
  sample_count: number;
  ogg_size_bytes: number;
  wav_size_estimate: number;
  has_mismatch: boolean;
}
export const onAudioDurationInfo = on<AudioDurationInfo>('audio-duration-info');
