// How recording and pipeline errors are counted in the usage reports. The texts are the core's own.

export type RecordingErrorClass =
  | 'mic_device_error'
  | 'mic_permission_error'
  | 'mic_config_error'
  | 'recording_format_error'
  | 'client_error';

// The core reports every encoder failure as "Opus encoder error: <detail>"; the bare encoder texts
// stay for a core that passes them on unwrapped.
const FORMAT_FAILURES = [
  'Opus encoder error',
  'Failed to build input stream',
  'Failed to play stream',
  'Failed to create Opus encoder',
  'Failed to create resampler',
  'Failed to set Opus bitrate',
  'Failed to enable VBR',
  'Failed to set complexity',
];

// The class of a recording error text, first match.
export function recordingErrorClass(text: string): RecordingErrorClass {
  if (text === 'No input device found') return 'mic_device_error';
  if (text.includes('Microphone access denied')) return 'mic_permission_error';
  if (text.startsWith('Failed to get default input config')) return 'mic_config_error';
  if (FORMAT_FAILURES.some((prefix) => text.startsWith(prefix))) return 'recording_format_error';
  return 'client_error';
}

const NETWORK_MARKS = ['os error 10054', 'connection error', 'connection reset', 'timed out'];

// A pipeline error that came from the network rather than the service or the client.
export function isNetworkLikeError(text: string): boolean {
  return NETWORK_MARKS.some((mark) => text.includes(mark)) || text.startsWith('HTTP request failed');
}
