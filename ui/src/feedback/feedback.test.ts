import { afterEach, describe, expect, it, vi } from 'vitest';

import { scaledSize } from './screenshots';
import { sessionLogExcerpt } from './session-log-excerpt';
import { submitAppFeedback, submitRecordFeedback, type SubmitParts } from './submit';
import { uploadScreenshot } from './upload';

afterEach(() => vi.restoreAllMocks());

const START = '[12:00:00] ========== Recording Session Start ==========';
const END = '[12:00:09] ========== Recording Session End ==========';
const session = (text: string) => [START, `[Pipeline] text: ${text}`, END];

describe('session log excerpt', () => {
  const log = [
    'boot line',
    END, // an end without a start
    ...session('first dictation here'),
    ...session('the middle one, long enough'),
    ...session('last of them all'),
    'trailing line',
  ].join('\n');

  it.each([
    ['a match in the middle gives exactly that session', 'the middle one, long enough and more', session('the middle one, long enough').join('\n')],
    ['the newest session first', 'last of them all', session('last of them all').join('\n')],
    ['only the first 20 characters count', 'first dictation here, then more', session('first dictation here').join('\n')],
    ['no match gives the whole short log', 'never dictated', log],
  ])('%s', (_name, text, expected) => {
    expect(sessionLogExcerpt(log, text)).toBe(expected);
  });

  it('falls back to the last 200 lines', () => {
    const long = Array.from({ length: 250 }, (_, i) => `line ${i}`).join('\n');
    const excerpt = sessionLogExcerpt(long, 'x').split('\n');
    expect([excerpt.length, excerpt[0], excerpt.at(-1)]).toEqual([200, 'line 50', 'line 249']);
  });
});

describe('screenshot size', () => {
  it.each([
    [3000, 2000, 1024, 683],
    [500, 4000, 128, 1024],
    [800, 600, 800, 600],
    [2048, 2048, 1024, 1024],
    [1024, 10, 1024, 10],
  ])('%i x %i is sent as %i x %i', (width, height, w, h) => {
    expect(scaledSize(width, height)).toEqual({ width: w, height: h });
  });
});

describe('upload', () => {
  const jpeg = `data:image/jpeg;base64,${btoa('jpeg bytes')}`;
  const answer = (status: number, body: unknown) => async () => new Response(JSON.stringify(body), { status });

  it.each([
    ['success', answer(200, { errCode: 0, data: 'a.jpg' }), { address: 'https://site/api/book/image/imageBase64/a.jpg' }],
    ['a status outside 2xx', answer(502, {}), { failure: 'service' }],
    ['an error code', answer(200, { errCode: 3, data: 'a.jpg' }), { failure: 'service' }],
    ['empty data', answer(200, { errCode: 0, data: '' }), { failure: 'service' }],
    ['no answer at all', async () => Promise.reject(new TypeError('Failed to fetch')), { failure: 'network' }],
  ])('%s', async (_name, fetchFn, expected) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(await uploadScreenshot(jpeg, 'https://site', () => 7, fetchFn as typeof fetch)).toEqual(expected);
  });

  it('sends the bytes as the part "file" named by the time', async () => {
    let form: FormData | undefined;
    const fetchFn = async (_url: unknown, init?: RequestInit) => {
      form = init!.body as FormData;
      return new Response('{"errCode":0,"data":"x"}');
    };
    await uploadScreenshot(jpeg, 'https://site', () => 1700000000000, fetchFn as typeof fetch);
    const file = form!.get('file') as File;
    expect([file.name, file.type, await file.text()]).toEqual(['feedback_1700000000000.jpg', 'image/jpeg', 'jpeg bytes']);
  });
});

function parts(overrides: Partial<SubmitParts> = {}) {
  const reports: unknown[] = [];
  const lines: string[] = [];
  const uploads: string[] = [];
  const all: SubmitParts = {
    debugLog: async (line) => void lines.push(line),
    sessionLog: async () => session('hello there').join('\n'),
    report: async (_name, data) => {
      reports.push(data);
      return { ok: true };
    },
    upload: async (dataUrl) => {
      uploads.push(dataUrl);
      return { address: `https://site/img/${dataUrl}` };
    },
    polishMode: () => 'standard',
    ...overrides,
  };
  return { all, reports, lines, uploads };
}

describe('record feedback', () => {
  const record = { id: 'r1', text: `hello there ${'x'.repeat(200)}`, timestamp: 1700000000000 };

  it('logs the first 100 characters and reports the session of the dictation', async () => {
    const p = parts();
    expect(await submitRecordFeedback(p.all, record, 'option_other', 'it broke')).toEqual({ sent: true });
    expect(p.lines).toEqual([
      `[Feedback] tovi_feedback: type=option_other, record_id=r1, record_text=${record.text.slice(0, 100)}, description=it broke`,
    ]);
    expect(p.reports).toEqual([
      {
        type: 'option_other',
        description: 'it broke',
        polish_mode: 'standard',
        record_id: 'r1',
        record_text: record.text,
        record_timestamp: 1700000000000,
        session_log: session('hello there').join('\n'),
      },
    ]);
  });

  it('leaves the description out when none is typed, and survives a failing log', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const p = parts({ debugLog: async () => Promise.reject('gone'), sessionLog: async () => Promise.reject('no log') });
    await submitRecordFeedback(p.all, record, 'option_paste_failed', '');
    expect(p.reports[0]).not.toHaveProperty('description');
    expect(p.reports[0]).toMatchObject({ session_log: '' });
    expect(console.error).toHaveBeenCalledWith('[Feedback] Failed to get session log:', 'no log');
  });

  it.each([
    ['HTTP request failed: connection refused', 'network'],
    ['HTTP error 500', 'service'],
  ])('a report failing with "%s" is not success (%s)', async (error, problem) => {
    const p = parts({ report: async () => ({ ok: false, error }) });
    expect(await submitRecordFeedback(p.all, record, 'option_other', '')).toEqual({ sent: false, problem });
  });
});

describe('app feedback', () => {
  it('reports the addresses in picking order, or no images key without screenshots', async () => {
    const p = parts();
    const { result } = await submitAppFeedback(p.all, 'nice', [{ dataUrl: 'a' }, { dataUrl: 'b' }]);
    await submitAppFeedback(p.all, 'plain', []);
    expect(result).toEqual({ sent: true });
    expect(p.reports).toEqual([
      { type: 'app_feedback', description: 'nice', images: ['https://site/img/a', 'https://site/img/b'] },
      { type: 'app_feedback', description: 'plain' },
    ]);
    expect(p.lines[0]).toBe('[Feedback] tovi_feedback: type=app_feedback, description=nice');
  });

  it('sends nothing while a screenshot failed, marks it, and retries only that one', async () => {
    const p = parts();
    const failingB: SubmitParts = {
      ...p.all,
      upload: async (dataUrl) => (dataUrl === 'b' ? { failure: 'service' } : p.all.upload(dataUrl)),
    };
    const first = await submitAppFeedback(failingB, 'text', [{ dataUrl: 'a' }, { dataUrl: 'b' }, { dataUrl: 'c' }]);
    expect(first.result).toEqual({ sent: false, problem: 'service' });
    expect(first.screenshots.map((shot) => shot.failed ?? false)).toEqual([false, true, false]);
    expect(p.reports).toEqual([]);

    p.uploads.length = 0;
    const second = await submitAppFeedback(p.all, 'text', first.screenshots);
    expect(second.result).toEqual({ sent: true });
    expect(p.uploads).toEqual(['b']);
    expect(p.reports).toEqual([
      { type: 'app_feedback', description: 'text', images: ['https://site/img/a', 'https://site/img/b', 'https://site/img/c'] },
    ]);
  });

  it('names the network when a request could not be made', async () => {
    const p = parts({ upload: async () => ({ failure: 'network' }) });
    expect((await submitAppFeedback(p.all, 'text', [{ dataUrl: 'a' }])).result).toEqual({ sent: false, problem: 'network' });
  });
});
