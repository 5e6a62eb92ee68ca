// What the user is told about the core's recording-error texts (the texts are the core's own).
import { recordingErrorClass, type RecordingErrorClass } from '../analytics/error-class';

const MESSAGE_KEYS: [test: (text: string) => boolean, key: string][] = [
  [(text) => text === 'No input device found', 'errors.no_input_device'],
  [(text) => text.startsWith('Failed to get default input config'), 'errors.default_config_error'],
  [(text) => text.startsWith('Failed to build input stream'), 'errors.build_stream_error'],
  [(text) => text.startsWith('Failed to play stream'), 'errors.play_stream_error'],
  [(text) => text.includes('Microphone access denied'), 'errors.mic_permission_denied'],
];

// The translation key of an error text, first match; null when the text is shown as it is.
export function errorMessageKey(text: string): string | null {
  return MESSAGE_KEYS.find(([test]) => test(text))?.[1] ?? null;
}

// The microphone and audio format failures are the user's to fix, so they also get the banner.
const BANNER_CLASSES = new Set<RecordingErrorClass>([
  'mic_device_error',
  'mic_permission_error',
  'mic_config_error',
  'recording_format_error',
]);

export interface RecordingErrorView {
  message: string;
  errorType: RecordingErrorClass;
  inBanner: boolean;
}

export function recordingErrorView(text: string, translate: (key: string) => string): RecordingErrorView {
  const key = errorMessageKey(text);
  const errorType = recordingErrorClass(text);
  return { message: key ? translate(key) : text, errorType, inBanner: BANNER_CLASSES.has(errorType) };
}
