import { describe, expect, it } from 'vitest';

import type { PipelineCompletePayload } from '../bridge/dictation-events';
import { asrResultData, historyRecordFor } from './pipeline-result';

const NOW = 1_700_000_000_000;

describe('the history record of a delivered text', () => {
  it.each<[string, PipelineCompletePayload, object | null]>([
    ['the polished text beside what was said', { action: 'pasted', text: 'Hello.', original_text: 'hello', audio_duration: 900 },
      { text: 'hello', polishedText: 'Hello.', timestamp: NOW, duration: 900, action: 'pasted' }],
    ['equal texts keep no polished copy', { action: 'replaced', text: 'same', original_text: 'same', audio_duration: null },
      { text: 'same', timestamp: NOW, action: 'replaced' }],
    ['a blank original is not what was said', { action: 'popup', text: 'answer', original_text: '  ' },
      { text: 'answer', timestamp: NOW, action: 'popup' }],
    ['nothing delivered', { action: 'idle', text: 'x' }, null],
    ['a blank text', { action: 'pasted', text: ' \n' }, null],
    ['no text', { action: 'pasted' }, null],
    ['a failure', { action: 'error', text: 'HTTP error 500: x' }, null],
  ])('%s', (_name, payload, record) => {
    expect(historyRecordFor(payload, NOW)).toEqual(record);
  });
});

describe('the recognition report', () => {
  it.each<[string, PipelineCompletePayload, object]>([
    ['a delivered text, with what the payload has',
      { action: 'pasted', text: 'héllo 😀', language: 'en', audio_duration: 1200, total_time: 300, is_search: false, should_popup: false, should_replace: true },
      { action: 'pasted', language: 'en', text_len: 8, audio_len: 1200, process_duration: 300, is_search: false, should_popup: false, should_replace: true, error: false }],
    ['a network failure', { action: 'error', text: 'HTTP request failed: refused', language: 'zh' },
      { action: 'error', language: 'zh', text_len: 28, error: true, error_type: 'network' }],
    ['a failure of the service', { action: 'error', text: 'HTTP error 500: x' },
      { action: 'error', text_len: 17, error: true, error_type: 'pipeline' }],
    ['a failure without a text', { action: 'error' }, { action: 'error', text_len: 0, error: true, error_type: 'pipeline' }],
  ])('%s', (_name, payload, data) => {
    expect(asrResultData(payload)).toEqual(data);
  });
});
