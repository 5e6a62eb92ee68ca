import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import type { EventReport } from '../bridge/commands';
import { BUILT_SITE_BASE_URL } from '../config/site-url';
import { FakeSettingsFile } from '../stores/fake-settings-file';
import { isNetworkLikeError, recordingErrorClass } from './error-class';
import { createReporter, type ReporterParts, type ReportOutcome } from './report-event';
import { randomUuid, terminalIdSource } from './terminal-id';

const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

function reporter(overrides: Partial<ReporterParts> = {}) {
  const sent: EventReport[] = [];
  const logged: string[] = [];
  const parts: ReporterParts = {
    credentials: () => ({ uid: 'u-1', sid: 's-1', apiKey: 's-1' }),
    terminalId: async () => 'tid-1',
    platform: () => 'linux',
    version: async () => '0.1.20',
    send: async (report) => void sent.push(report),
    debugLog: async (line) => void logged.push(line),
    now: () => 1_700_000_000_999,
    ...overrides,
  };
  return { ...createReporter(parts), sent, logged };
}

beforeEach(() => {
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe('reportEvent', () => {
  it('builds the report from the store, the terminal id and the build, the caller\'s extras last', async () => {
    const { reportEvent, sent } = reporter();
    await reportEvent('tovi_close', { duration: 4.6 }, 5, { version: 'override', lane: 'x' });
    expect(sent).toEqual([
      {
        apiUrl: BUILT_SITE_BASE_URL,
        eventName: 'tovi_close',
        text: '{"duration":4.6}',
        projectName: 'palvex-tovi',
        userId: 'u-1',
        sid: 's-1',
        tid: 'tid-1',
        timestamp: 1_700_000_000,
        value: 5,
        extra: '{"platform":"linux","version":"override","lane":"x"}',
      },
    ]);
    expect(Object.keys(sent[0]!)).toEqual([
      'apiUrl', 'eventName', 'text', 'projectName', 'userId', 'sid', 'tid', 'timestamp', 'value', 'extra',
    ]);
  });

  it.each([
    ['signed out', {}, null, null],
    ['empty strings stay empty', { uid: '', sid: '' }, '', ''],
  ])('%s: userId and sid', async (_name, credentials, userId, sid) => {
    const { reportEvent, sent } = reporter({ credentials: () => credentials });
    await reportEvent('tovi_start', { source: 'hotkey' });
    expect(sent[0]).toMatchObject({ userId, sid, text: '{"source":"hotkey"}', value: 1 });
  });

  it('defaults to empty data and value 1', async () => {
    const { reportEvent, sent } = reporter();
    await reportEvent('tovi_logout');
    expect(sent[0]).toMatchObject({ text: '{}', value: 1 });
  });

  it('sends the user id but logs it only as present', async () => {
    const { reportEvent, sent, logged } = reporter();
    await reportEvent('tovi_login_success', { uid: 'u-secret', source: 'settings' });
    expect(JSON.parse(sent[0]!.text)).toEqual({ uid: 'u-secret', source: 'settings' });
    expect(logged).toEqual(['[Analytics] tovi_login_success: {"uid":"present","source":"settings"}']);
    expect(console.log).toHaveBeenCalledWith('[Analytics] Report event:', {
      eventName: 'tovi_login_success',
      eventData: { uid: 'present', source: 'settings' },
    });
  });

  it('keeps only the caller\'s extras when the build cannot be read', async () => {
    const { reportEvent, sent } = reporter({ version: async () => Promise.reject('no app plugin') });
    await reportEvent('tovi_start', {}, 1, { a: 1 });
    expect(sent[0]!.extra).toBe('{"a":1}');
    expect(console.warn).toHaveBeenCalledWith('[Analytics] Failed to fetch system info:', 'no app plugin');
  });

  it.each<[string, Partial<ReporterParts>, ReportOutcome]>([
    ['the service fails', { send: async () => Promise.reject('HTTP error 500: oops') }, { ok: false, error: 'HTTP error 500: oops' }],
    ['the terminal id fails', { terminalId: async () => Promise.reject(new Error('x')) }, { ok: false, error: 'x' }],
    ['only the debug log fails', { debugLog: async () => Promise.reject('gone') }, { ok: true }],
  ])('never rejects when %s; the variant answers %o', async (_name, overrides, outcome) => {
    const { reportEvent, reportEventWithOutcome } = reporter(overrides);
    await expect(reportEvent('tovi_start')).resolves.toBeUndefined();
    await expect(reportEventWithOutcome('tovi_feedback', {})).resolves.toEqual(outcome);
    expect(vi.mocked(console.warn).mock.calls.some(([line]) => line === '[Analytics] Failed to report event:')).toBe(
      !outcome.ok,
    );
  });
});

describe('terminal id', () => {
  it('is made once, saved, and read back by a later page', async () => {
    const file = new FakeSettingsFile();
    const first = terminalIdSource(file.open);
    const [a, b] = await Promise.all([first(), first()]);
    expect(a).toMatch(UUID_V4);
    expect(b).toBe(a);
    expect(file.saved.get('terminal_id')).toBe(a);
    expect(file.steps.filter((step) => step === 'save')).toHaveLength(1);
    const afterRestart = terminalIdSource(file.open);
    expect(await afterRestart()).toBe(a);
  });

  it('uses an id of this page only when the file fails, and keeps it', async () => {
    const file = new FakeSettingsFile();
    file.failing = true;
    const terminalId = terminalIdSource(file.open);
    const id = await terminalId();
    expect(id).toMatch(UUID_V4);
    file.failing = false;
    expect(await terminalId()).toBe(id);
    expect(file.saved.has('terminal_id')).toBe(false);
    expect(console.warn).toHaveBeenCalledWith(
      '[Analytics] Failed to access plugin-store for tid, using in-memory fallback:',
      expect.any(Error),
    );
  });

  it('keeps a stored id', async () => {
    const file = new FakeSettingsFile({ terminal_id: 'kept-id' });
    expect(await terminalIdSource(file.open)()).toBe('kept-id');
    expect(file.steps).toEqual(['get terminal_id']);
  });

  it('writes version-4 UUIDs', () => {
    expect(randomUuid((bytes) => bytes.fill(0xff))).toBe('ffffffff-ffff-4fff-bfff-ffffffffffff');
    expect(randomUuid((bytes) => bytes.fill(0))).toBe('00000000-0000-4000-8000-000000000000');
  });
});

describe('error classes', () => {
  it.each([
    ['No input device found', 'mic_device_error'],
    ['No input device found (after retry)', 'client_error'],
    ['Recorder: Microphone access denied by the system', 'mic_permission_error'],
    ['Failed to get default input config: busy', 'mic_config_error'],
    ['Failed to build input stream: x', 'recording_format_error'],
    ['Failed to play stream: x', 'recording_format_error'],
    ['Failed to create Opus encoder: x', 'recording_format_error'],
    ['Failed to create resampler: x', 'recording_format_error'],
    ['Failed to set Opus bitrate: x', 'recording_format_error'],
    ['Failed to enable VBR: x', 'recording_format_error'],
    ['Failed to set complexity: x', 'recording_format_error'],
    ['Opus encoder error: x', 'recording_format_error'],
    ['Opus encoder error: Failed to create resampler: invalid rate', 'recording_format_error'],
    ['Recorder is not recording', 'client_error'],
  ])('%s → %s', (text, expected) => {
    expect(recordingErrorClass(text)).toBe(expected);
  });

  it.each([
    ['HTTP request failed: refused', true],
    ['upload: os error 10054', true],
    ['a connection error occurred', true],
    ['connection reset by peer', true],
    ['operation timed out', true],
    ['Error: HTTP request failed', false],
    ['HTTP error 500: Internal', false],
  ])('%s network-like: %s', (text, expected) => {
    expect(isNetworkLikeError(text)).toBe(expected);
  });
});
