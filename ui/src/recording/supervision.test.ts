import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import type { PipelineCompletePayload } from '../bridge/dictation-events';
import { createRecordingStore } from './recording-store';
import { createSupervision, type SupervisionParts } from './supervision';

type Step =
  | ['toast', string]
  | ['started']
  | ['stopped', number]
  | ['complete', PipelineCompletePayload]
  | ['cancelled']
  | ['error', string]
  | ['wait', number];

function supervised({ isMain = true } = {}) {
  const store = createRecordingStore();
  const reports: [string, unknown, number | undefined][] = [];
  const commands: string[] = [];
  const records: unknown[] = [];
  const banners: string[] = [];
  const command = (name: string) => async () => void commands.push(name);
  const parts: SupervisionParts = {
    isMain,
    store,
    translate: (key) => `t(${key})`,
    report: (name, data, value) => void reports.push([name, data, value]),
    addRecord: (record) => void records.push(record),
    showBanner: (message) => void banners.push(message),
    now: () => 1_700_000_000_000,
    core: {
      showFeatureTip: async (tipType) => void commands.push(`tip ${tipType}`),
      frontendHandsFreeToggle: command('toggle'),
      frontendHotkeyReleased: command('release'),
      dismissFeatureTip: command('dismiss'),
      hideToastWindow: command('hide'),
    },
  };
  const supervision = createSupervision(parts);
  const run = async (...steps: Step[]) => {
    for (const step of steps) {
      if (step[0] === 'toast') supervision.toastStatus(step[1]);
      else if (step[0] === 'started') supervision.recordingStarted();
      else if (step[0] === 'stopped') supervision.recordingStopped(step[1]);
      else if (step[0] === 'complete') supervision.pipelineComplete(step[1]);
      else if (step[0] === 'cancelled') supervision.recordingCancelled();
      else if (step[0] === 'error') supervision.recordingError(step[1]);
      else await vi.advanceTimersByTimeAsync(step[1]);
    }
  };
  const names = () => reports.map(([name]) => name);
  return { store, reports, names, commands, records, banners, supervision, run };
}

const at = (seconds: number): Step => ['wait', seconds * 1000];

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('status', () => {
  it.each<[string, string, Step[]]>([
    ['a shown pill means recording', 'recording', [['toast', 'recording-handsfree']]],
    ['"processing" from the toast', 'processing', [['toast', 'processing']]],
    ['"login-dots" leaves the status', 'processing', [['toast', 'processing'], ['toast', 'login-dots']]],
    ['a hidden toast means idle', 'idle', [['started'], ['toast', 'hidden']]],
    ['a stop under 0.3 s', 'idle', [['started'], ['stopped', 0.29]]],
    ['a stop of 0.3 s', 'processing', [['started'], ['stopped', 0.3]]],
    ['a delivered text', 'complete', [['started'], ['stopped', 2], ['complete', { action: 'pasted', text: 'hi' }]]],
    ['... then idle after 2 s', 'idle', [['complete', { action: 'pasted', text: 'hi' }], ['wait', 2000]]],
    ['nothing to deliver', 'idle', [['started'], ['stopped', 2], ['complete', { action: 'idle', text: '' }]]],
    ['a pipeline failure', 'error', [['complete', { action: 'error', text: 'HTTP error 500: x' }]]],
    ['a failure still shows at 4,999 ms', 'error', [['error', 'x'], ['wait', 4999]]],
    ['... and is gone at 5,000 ms', 'idle', [['error', 'x'], ['wait', 5000]]],
  ])('%s → %s', async (_name, status, steps) => {
    const { store, run } = supervised();
    await run(...steps);
    expect(store.getState().status).toBe(status);
  });

  it('a new recording clears an error but keeps recording', async () => {
    const { store, run } = supervised();
    await run(['error', 'x'], ['started']);
    expect(store.getState()).toMatchObject({ status: 'recording', error: null, duration: 0 });
  });

  it('a pipeline failure without a text says "Unknown error" and drops the text', async () => {
    const { store, run } = supervised();
    await run(['complete', { action: 'pasted', text: 'old' }], ['complete', { action: 'error' }]);
    expect(store.getState()).toMatchObject({ error: 'Unknown error', transcription: null });
    expect(store.getState().debugInfo).toMatchObject({ action: 'error', transcription: null });
  });

  it('a stop clears the debug record except what the selection told', async () => {
    const { store, run } = supervised();
    await run(['complete', { action: 'replaced', text: 'a', is_search: true, finally_selected_text: 'sel', total_time: 9 }]);
    await run(['started'], ['stopped', 1]);
    expect(store.getState().debugInfo).toMatchObject({ isSearch: true, finallySelectedText: 'sel', serverTime: null, action: null });
  });

  it('counts the seconds of the recording in every window', async () => {
    const { store, run, commands } = supervised({ isMain: false });
    await run(['toast', 'recording-handsfree'], ['started'], at(400));
    expect(store.getState().duration).toBe(400);
    expect(commands).toEqual([]);
    await run(['stopped', 400.4], at(5));
    expect(store.getState().duration).toBe(400);
  });
});

describe('session limit (main window)', () => {
  it('hold: released at 360 s and every second after until the core stops it, never a tip', async () => {
    const { run, commands } = supervised();
    await run(['toast', 'recording'], ['started'], at(359));
    expect(commands).toEqual([]);
    await run(at(1));
    expect(commands).toEqual(['release']);
    await run(at(2), ['stopped', 362], at(10));
    expect(commands).toEqual(['release', 'release', 'release']);
  });

  it('hands-free: warned at 300 s, ended at 360 s, the ended tip dismissed once when the toast hides', async () => {
    const { run, commands } = supervised();
    await run(['toast', 'recording-handsfree'], ['started'], at(299));
    expect(commands).toEqual([]);
    await run(at(1));
    expect(commands).toEqual(['tip recording-warning']);
    await run(at(60));
    expect(commands).toEqual(['tip recording-warning', 'tip recording-ended', 'toggle']);
    await run(['toast', 'processing'], ['stopped', 360.5], ['toast', 'hidden'], ['toast', 'hidden']);
    expect(commands.slice(3)).toEqual(['dismiss']);
  });

  it('hands-free only after 300 s: no warning, still ended by the toggle', async () => {
    const { run, commands } = supervised();
    await run(['toast', 'recording'], ['started'], at(301), ['toast', 'recording-handsfree'], at(59));
    expect(commands).toEqual(['tip recording-ended', 'toggle']);
  });
});

describe('usage reports (main window)', () => {
  it.each<[string, Step[], [string, unknown, number | undefined][]]>([
    ['too short', [['started'], ['stopped', 0.29]], [['tovi_too_short', { duration: 0.29 }, 0]]],
    ['long enough', [['started'], ['stopped', 0.3]], [['tovi_close', { duration: 0.3 }, 0]]],
    ['stopped, then cancelled: one outcome', [['started'], ['stopped', 4.6], ['cancelled']], [['tovi_close', { duration: 4.6 }, 5]]],
    ['cancelled', [['started'], ['cancelled']], [['tovi_cancel', {}, undefined]]],
    [
      'a recorder that fails to start, before any recording',
      [['error', 'Failed to build input stream: busy']],
      [
        ['tovi_error', { error: 'Failed to build input stream: busy' }, undefined],
        ['recording_error', { error_type: 'recording_format_error', error_message: 'Failed to build input stream: busy' }, undefined],
      ],
    ],
  ])('%s', async (_name, steps, expected) => {
    const { run, reports } = supervised();
    await run(...steps);
    expect(reports.filter(([name]) => name !== 'tovi_start')).toEqual(expected);
  });

  it('a stop then a pipeline failure: tovi_close, the result and the network error, no tovi_error', async () => {
    const { run, names, reports } = supervised();
    const failure = { action: 'error', text: 'HTTP request failed: refused', language: 'en' };
    await run(['started'], ['stopped', 3], ['error', failure.text], ['complete', failure]);
    expect(names()).toEqual(['tovi_start', 'tovi_close', 'tovi_asr_result', 'recording_error']);
    expect(reports[2]![1]).toMatchObject({ error: true, error_type: 'network' });
    expect(reports[3]![1]).toEqual({
      error_type: 'network_error',
      error_message: 'HTTP request failed: refused',
      action: 'error',
      audio_duration: null,
    });
  });

  it('a second error of the same recording reports nothing; a new recording may again', async () => {
    const { run, names } = supervised();
    await run(['error', 'a'], ['error', 'b'], ['started'], ['error', 'c']);
    expect(names()).toEqual(['tovi_error', 'recording_error', 'tovi_start', 'tovi_error', 'recording_error']);
  });

  it('other windows report and record nothing', async () => {
    const { run, supervision, reports, records, banners } = supervised({ isMain: false });
    await run(['started'], ['stopped', 1], ['complete', { action: 'pasted', text: 'hi' }], ['error', 'No input device found']);
    supervision.asrRetry({ success: true, first_error: 'timed out', last_error: null, attempts: 2 });
    expect([reports, records, banners]).toEqual([[], [], []]);
  });

  it('passes a retry report on as received', () => {
    const { supervision, reports } = supervised();
    supervision.asrRetry({ success: true, first_error: 'timed out', last_error: null, attempts: 2 });
    expect(reports).toEqual([
      ['asr_retry', { success: true, first_error: 'timed out', last_error: null, attempts: 2 }, undefined],
    ]);
  });
});

describe('recording errors', () => {
  it.each([
    ['No input device found', 't(errors.no_input_device)', true],
    ['Opus encoder error: Failed to create resampler: bad rate', 'Opus encoder error: Failed to create resampler: bad rate', true],
    ['Hotkey hook installation failed. Please restart the application.', 'Hotkey hook installation failed. Please restart the application.', false],
  ])('%s: the store says %s; in the banner: %s', async (text, message, inBanner) => {
    const { store, run, banners } = supervised();
    await run(['started'], ['error', text]);
    expect(store.getState()).toMatchObject({ status: 'error', error: message });
    expect(banners).toEqual(inBanner ? [message] : []);
  });
});

describe('history (main window)', () => {
  it('keeps a delivered text, not a failure or nothing', async () => {
    const { run, records } = supervised();
    await run(
      ['complete', { action: 'pasted', text: 'Hello.', original_text: 'hello', audio_duration: 1200 }],
      ['complete', { action: 'error', text: 'x' }],
      ['complete', { action: 'idle', text: '' }],
    );
    expect(records).toEqual([{ text: 'hello', polishedText: 'Hello.', timestamp: 1_700_000_000_000, duration: 1200, action: 'pasted' }]);
  });
});

describe('a return to idle planned for an older dictation', () => {
  it.each<[string, Step[], Record<string, unknown>]>([
    [
      'a delivered text does not end the next recording',
      [['complete', { action: 'pasted', text: 'first' }], at(1.5), ['started'], at(1)],
      { status: 'recording' },
    ],
    [
      'a failure does not clear the next recording\'s error',
      [['error', 'first'], at(3), ['started'], ['error', 'second'], at(2.5)],
      { status: 'error', error: 'second' },
    ],
    [
      'a delivered text does not drop the next one early',
      [['complete', { action: 'pasted', text: 'first' }], at(1), ['started'], ['stopped', 1], ['complete', { action: 'pasted', text: 'second' }], at(1.5)],
      { status: 'complete', transcription: 'second' },
    ],
  ])('%s', async (_name, steps, expected) => {
    const { store, run } = supervised();
    await run(...steps);
    expect(store.getState()).toMatchObject(expected);
  });
});

describe('cancel and discard', () => {
  it('while the pill still shows the recording, leave the hiding to the core', async () => {
    const { store, run, commands } = supervised();
    await run(['toast', 'recording'], ['started'], ['error', 'x'], ['toast', 'recording-handsfree'], ['cancelled']);
    expect(commands).toEqual([]);
    expect(store.getState()).toMatchObject({ status: 'idle', error: null });
  });

  it('after the pill hid, ask for the hiding and go idle once it is answered', async () => {
    const { store, run, commands } = supervised();
    await run(['toast', 'recording'], ['started'], ['toast', 'hidden'], ['error', 'x'], ['cancelled']);
    expect(commands).toEqual(['hide']);
    expect(store.getState().status).toBe('error');
    await run(['wait', 0]);
    expect(store.getState()).toMatchObject({ status: 'idle', error: null });
  });
});
