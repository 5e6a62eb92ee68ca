import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import type { UpdateRecord } from '../bridge/plugins/updater';
import { TestCore } from '../shell/test-core';
import { createUpdateFlow, failureText, initialUpdateState, withoutWebAddresses, type UpdateState } from './update-flow';

const RECORD: UpdateRecord = {
  rid: 5,
  currentVersion: '0.1.20',
  version: '0.2.0',
  date: '2026-12-01',
  body: 'Faster paste',
  rawJson: {},
};
const BYTES = 77;

const CHECK = 'plugin:updater|check';
const DOWNLOAD = 'plugin:updater|download';
const INSTALL = 'plugin:updater|install';
const RESTART = 'plugin:process|restart';
const ASK = 'plugin:dialog|ask';
const MESSAGE = 'plugin:dialog|message';
const MARK = 'mark_update_pending';

// The key and its values, so a test reads which text a dialog got.
const translate = (key: string, values?: Record<string, unknown>) => (values ? `${key} ${JSON.stringify(values)}` : key);

type Answers = TestCore['answers'];

function start(answers: Answers = {}, state: Partial<UpdateState> = {}) {
  const core = new TestCore('main');
  Object.assign(core.answers, { [CHECK]: () => RECORD, [DOWNLOAD]: () => BYTES, [ASK]: () => true }, answers);
  // Reports go in line with the invokes, so their order shows.
  const flow = createUpdateFlow({ report: (eventName, data) => void core.calls.push({ cmd: eventName, args: data }) });
  flow.store.setState(state);
  const commands = () => core.calls.map((call) => call.cmd);
  const dialogs = () =>
    core.calls.filter((call) => call.cmd === ASK || call.cmd === MESSAGE).map((call) => `${call.args.kind}: ${String(call.args.message)}`);
  return { core, flow, commands, dialogs, state: () => flow.store.getState() };
}

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((yes, no) => ((resolve = yes), (reject = no)));
  return { promise, resolve, reject };
}

// Lets the answered invokes and the code awaiting them run.
async function until(condition: () => boolean) {
  for (let turn = 0; turn < 200; ++turn) {
    if (condition()) return;
    await Promise.resolve();
  }
  throw new Error('the condition never came true');
}

beforeEach(() => {
  vi.useFakeTimers();
  for (const level of ['log', 'error', 'warn'] as const) vi.spyOn(console, level).mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('checkForUpdates', () => {
  it.each<[string, Partial<UpdateState>]>([
    ['an update is ready', { updateReady: true }],
    ['a check runs', { isChecking: true }],
    ['a download runs', { isDownloading: true }],
  ])('is dropped without a dialog while %s', async (_name, busy) => {
    for (const silent of [false, true]) {
      const { flow, commands, state } = start({}, busy);
      await flow.checkForUpdates(translate, silent);
      expect(commands()).toEqual([]);
      expect(state()).toEqual({ ...initialUpdateState, ...busy });
    }
  });

  it('drops a second request made while the first one waits for its answer', async () => {
    const answer = deferred<UpdateRecord | null>();
    const { flow, commands, dialogs } = start({ [CHECK]: () => answer.promise });
    const first = flow.checkForUpdates(translate, true);
    await until(() => commands().includes(CHECK));
    await flow.checkForUpdates(translate);
    answer.resolve(null);
    await first;
    expect(commands()).toEqual([CHECK]);
    expect(dialogs()).toEqual([]);
  });

  const checkFails = { [CHECK]: () => Promise.reject('HTTP 502 from https://updates.example/latest.json') };
  const nothingFound = { [CHECK]: () => null };
  const downloadFails = { [DOWNLOAD]: () => Promise.reject('signature mismatch') };
  const shown = 'HTTP 502 from ';

  it.each<[string, boolean, Answers, Partial<UpdateState>, string[]]>([
    // name, silent, answers → state afterwards, dialogs
    ['silent, check fails: nothing kept or shown', true, checkFails, {}, []],
    [
      'interactive, check fails: the error without its address',
      false,
      checkFails,
      { error: shown },
      [`error: settings.updates.check_failed {"error":"${shown}"}`],
    ],
    ['silent, nothing found: nothing', true, nothingFound, {}, []],
    ['interactive, nothing found: the latest version', false, nothingFound, {}, ['info: settings.updates.latest_version']],
    [
      'silent, found: downloads without asking',
      true,
      {},
      { updateAvailable: true, updateReady: true, updateInstance: RECORD, bytesRid: BYTES },
      [],
    ],
    [
      'interactive, found, yes: asks, then downloads',
      false,
      {},
      { updateAvailable: true, updateReady: true, updateInstance: RECORD, bytesRid: BYTES },
      ['info: settings.updates.found_new_version_body {"version":"0.2.0","body":"Faster paste"}'],
    ],
    [
      'interactive, found, cancel: the update stays offered',
      false,
      { [ASK]: () => false },
      { updateAvailable: true, updateInstance: RECORD },
      ['info: settings.updates.found_new_version_body {"version":"0.2.0","body":"Faster paste"}'],
    ],
    [
      'silent, download fails: the error is kept, nothing shown',
      true,
      downloadFails,
      { updateAvailable: true, updateInstance: RECORD, error: 'signature mismatch', downloadFailed: true },
      [],
    ],
    [
      'interactive, download fails: the error is kept and a message shown',
      false,
      downloadFails,
      { updateAvailable: true, updateInstance: RECORD, error: 'signature mismatch', downloadFailed: true },
      [
        'info: settings.updates.found_new_version_body {"version":"0.2.0","body":"Faster paste"}',
        'error: settings.updates.download_failed',
      ],
    ],
  ])('%s', async (_name, silent, answers, expected, expectedDialogs) => {
    const { flow, dialogs, state } = start(answers);
    await flow.checkForUpdates(translate, silent);
    const found = expected.updateInstance ? { updateInfo: { version: '0.2.0', date: '2026-12-01', body: 'Faster paste' } } : {};
    expect(state()).toEqual({ ...initialUpdateState, ...found, ...expected });
    expect(dialogs()).toEqual(expectedDialogs);
  });

  it('forgets the offered update when an interactive check finds none, and clears the last error', async () => {
    const { flow, state } = start({ [CHECK]: () => null }, { updateAvailable: true, updateInfo: { ...RECORD }, error: 'old' });
    await flow.checkForUpdates(translate);
    expect(state()).toMatchObject({ updateAvailable: false, updateInfo: null, error: null, isChecking: false });
  });

  it('asks with dialog texts and buttons in the page language, empty notes when there are none', async () => {
    const { flow, core } = start({ [CHECK]: () => ({ ...RECORD, body: null }), [ASK]: () => false });
    await flow.checkForUpdates(translate);
    expect(core.calls.find((call) => call.cmd === ASK)?.args).toEqual({
      message: 'settings.updates.found_new_version_body {"version":"0.2.0","body":""}',
      title: 'settings.updates.found_new_version_title',
      kind: 'info',
      yesButtonLabel: 'settings.updates.download_install',
      noButtonLabel: 'common.cancel',
    });
  });
});

describe('failure texts', () => {
  it.each<[unknown, string]>([
    [new Error('disk full'), 'disk full'],
    [{ message: 'refused' }, 'refused'],
    ['plain text', 'plain text'],
    [null, 'Unknown error'],
    [undefined, 'Unknown error'],
    ['', 'Unknown error'],
  ])('%o reads as %j', (failure, text) => {
    expect(failureText(failure)).toBe(text);
  });

  it.each([
    ['failed: https://x/y', 'failed: '],
    ['see http://a.b/c?d=1 and (https://x/y).', 'see  and ('],
    ['https://x/y', ''],
    ['no address, ftp://x/y stays', 'no address, ftp://x/y stays'],
  ])('%j shown as %j', (text, shown) => {
    expect(withoutWebAddresses(text)).toBe(shown);
  });
});

describe('download', () => {
  // Each step is a channel message, or the answer; then the percentage shown.
  type Step = ['Started', number | null] | ['Progress', number] | ['Finished'] | ['answer'];
  it.each<[string, [Step, number][]]>([
    [
      'with a length: a share of it, held at 99 until finished',
      [
        [['Started', 1000], 0],
        [['Progress', 500], 50],
        [['Progress', 250], 75],
        [['Progress', 249], 99],
        [['Progress', 100], 99],
        [['Finished'], 100],
        [['answer'], 100],
      ],
    ],
    [
      'without a length: 0 until finished',
      [
        [['Started', null], 0],
        [['Progress', 500], 0],
        [['Finished'], 100],
      ],
    ],
    [
      'with a zero length: 0 until finished',
      [
        [['Started', 0], 0],
        [['Progress', 10], 0],
        [['Finished'], 100],
      ],
    ],
    [
      'messages after the answer change nothing',
      [
        [['Started', 1000], 0],
        [['Progress', 400], 40],
        [['answer'], 40],
        [['Progress', 400], 40],
      ],
    ],
  ])('progress %s', async (_name, steps) => {
    const answer = deferred<number>();
    let channel: unknown;
    const { core, flow, state } = start({
      [DOWNLOAD]: ({ onEvent }) => ((channel = onEvent), answer.promise),
    });
    const done = flow.checkForUpdates(translate, true);
    await until(() => channel !== undefined);
    expect(state()).toMatchObject({ isDownloading: true, downloadProgress: 0 });
    for (const [step, percent] of steps) {
      if (step[0] === 'answer') {
        answer.resolve(BYTES);
        await done;
      } else {
        const [event, value] = step;
        const data = event === 'Started' ? { contentLength: value } : event === 'Progress' ? { chunkLength: value } : undefined;
        core.sendOnChannel(channel, data === undefined ? { event } : { event, data });
      }
      expect(state().downloadProgress, step.join(' ')).toBe(percent);
    }
  });

  it('sends the found update and reports the download the user asked for', async () => {
    const { flow, core, state } = start({}, { updateAvailable: true, updateInstance: RECORD });
    await flow.downloadAndInstall(translate);
    expect(core.calls.map(({ cmd, args }) => [cmd, cmd === DOWNLOAD ? args.rid : args])).toEqual([
      ['tovi_upgrade', { action: 'download' }],
      [DOWNLOAD, RECORD.rid],
    ]);
    expect(state()).toMatchObject({ isDownloading: false, updateReady: true, bytesRid: BYTES });
  });

  it.each<[string, Answers, string[], Partial<UpdateState>]>([
    ['a fresh check finds one: it is downloaded', {}, [CHECK, DOWNLOAD], { updateReady: true, updateInstance: RECORD }],
    [
      'a fresh check finds none: "No update available"',
      { [CHECK]: () => null },
      [CHECK, MESSAGE],
      { updateReady: false, error: 'No update available' },
    ],
  ])('without a found update, %s', async (_name, answers, commands, expected) => {
    const { flow, commands: made, state } = start(answers);
    await flow.downloadAndInstall(translate);
    expect(made()).toEqual(['tovi_upgrade', ...commands]);
    expect(state()).toMatchObject({ isDownloading: false, ...expected });
  });

  it('a failed download is marked for the card until the next one starts', async () => {
    const answer = deferred<number>();
    let downloads = 0;
    const { flow, state } = start({
      [DOWNLOAD]: () => (++downloads === 1 ? Promise.reject('the update download stalled') : answer.promise),
    });
    await flow.checkForUpdates(translate, true);
    expect(state()).toMatchObject({ isDownloading: false, downloadFailed: true, error: 'the update download stalled' });
    const next = flow.checkForUpdates(translate, true);
    await until(() => downloads === 2);
    expect(state()).toMatchObject({ isDownloading: true, downloadFailed: false });
    answer.resolve(BYTES);
    await next;
    expect(state()).toMatchObject({ updateReady: true, downloadFailed: false });
  });

  it('starts no second download while one runs', async () => {
    const answer = deferred<number>();
    const { flow, commands } = start({ [DOWNLOAD]: () => answer.promise }, { updateAvailable: true, updateInstance: RECORD });
    const first = flow.downloadAndInstall(translate);
    await until(() => commands().includes(DOWNLOAD));
    await flow.downloadAndInstall(translate);
    answer.resolve(BYTES);
    await first;
    expect(commands().filter((command) => command === DOWNLOAD)).toHaveLength(1);
  });
});

describe('relaunchApp', () => {
  const ready: Partial<UpdateState> = { updateAvailable: true, updateReady: true, updateInstance: RECORD, bytesRid: BYTES };

  it.each<[string, Answers]>([
    ['the marker is written', {}],
    ['the marker cannot be written', { [MARK]: () => Promise.reject('read-only folder') }],
  ])('reports, marks, installs the downloaded bytes, then restarts (%s)', async (_name, answers) => {
    const { flow, core } = start(answers, ready);
    await flow.relaunchApp(translate);
    expect(core.calls).toEqual([
      { cmd: 'tovi_upgrade', args: { action: 'restart' } },
      { cmd: MARK, args: {} },
      { cmd: INSTALL, args: { updateRid: RECORD.rid, bytesRid: BYTES } },
      { cmd: RESTART, args: {} },
    ]);
  });

  it.each<[string, string, string[]]>([
    ['install fails: no restart', INSTALL, [MARK, INSTALL, MESSAGE]],
    ['restart fails', RESTART, [MARK, INSTALL, RESTART, MESSAGE]],
  ])('%s: the error is shown and kept, the program stays', async (_name, failing, commands) => {
    const error = '/opt/tovi/tovi: Permission denied';
    const { flow, core, commands: made, state } = start({ [failing]: () => Promise.reject(error) }, ready);
    await flow.relaunchApp(translate);
    expect(made()).toEqual(['tovi_upgrade', ...commands]);
    expect(core.calls.at(-1)?.args).toEqual({ message: error, title: 'settings.updates.error_title', kind: 'error' });
    expect(state()).toEqual({ ...initialUpdateState, ...ready, error });
  });

  it('stops after the report when nothing was downloaded', async () => {
    const { flow, commands } = start({}, { updateAvailable: true, updateInstance: RECORD });
    await flow.relaunchApp(translate);
    expect(commands()).toEqual(['tovi_upgrade']);
  });
});

it('dismissUpdate forgets everything, so the next check finds and downloads the update again', async () => {
  const { flow, commands, state } = start();
  await flow.checkForUpdates(translate, true);
  expect(state().updateReady).toBe(true);
  flow.dismissUpdate();
  expect(state()).toEqual(initialUpdateState);
  await flow.checkForUpdates(translate, true);
  expect(commands()).toEqual([CHECK, DOWNLOAD, CHECK, DOWNLOAD]);
  expect(state()).toMatchObject({ updateReady: true, bytesRid: BYTES });
});
