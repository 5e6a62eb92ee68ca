import { describe, expect, it } from 'vitest';

import en from '../i18n/locales/en.json';
import { recordingErrorView } from './error-messages';

const english = (key: string) => key.split('.').reduce<unknown>((table, part) => (table as Record<string, unknown>)[part], en) as string;

describe('recording error texts', () => {
  // The core's own texts (the audio recorder's, the hook's, the session's).
  it.each([
    ['No input device found', en.errors.no_input_device, 'mic_device_error', true],
    ['Failed to get default input config: no default source', en.errors.default_config_error, 'mic_config_error', true],
    ['Failed to build input stream: Connection refused', en.errors.build_stream_error, 'recording_format_error', true],
    ['Failed to play stream: cork failed', en.errors.play_stream_error, 'recording_format_error', true],
    ['Microphone access denied', en.errors.mic_permission_denied, 'mic_permission_error', true],
    ['Opus encoder error: x', 'Opus encoder error: x', 'recording_format_error', true],
    ['Recorder is already recording', 'Recorder is already recording', 'client_error', false],
    ['Channel error: closed', 'Channel error: closed', 'client_error', false],
    [
      'Hotkey hook installation failed. Please restart the application.',
      'Hotkey hook installation failed. Please restart the application.',
      'client_error',
      false,
    ],
  ])('%s → "%s", %s, banner %s', (text, message, errorType, inBanner) => {
    expect(recordingErrorView(text, english)).toEqual({ message, errorType, inBanner });
  });
});
