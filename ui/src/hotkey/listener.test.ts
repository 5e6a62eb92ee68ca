import { describe, expect, test } from 'vitest';

import type { HotkeyConfig } from '../bridge/commands';
import { HotkeyListener, type Clock, type HotkeyCore } from './listener';
import type { HotkeySetting } from './resolve';

const flush = () => new Promise<void>((resolve) => setImmediate(resolve));

// Time that moves only when the test says so; due timers fire in order, each followed by the
// answers it set off.
class FakeClock implements Clock {
  private time = 0;
  private timers: { at: number; id: number; fire: () => void }[] = [];
  private nextId = 0;

  now = () => this.time;

  after(ms: number, fire: () => void) {
    const id = this.nextId++;
    this.timers.push({ at: this.time + ms, id, fire });
    return () => void (this.timers = this.timers.filter((timer) => timer.id !== id));
  }

  async advance(ms: number) {
    const end = this.time + ms;
    for (;;) {
      const due = this.timers.filter((timer) => timer.at <= end).sort((a, b) => a.at - b.at || a.id - b.id)[0];
      if (!due) break;
      this.timers = this.timers.filter((timer) => timer !== due);
      this.time = due.at;
      due.fire();
      await flush();
    }
    this.time = end;
  }
}

type Outcome = { ok: true } | { ok: false; error: string } | 'held';

// The core's session commands as "<name>@<time>"; answers succeed at once unless a step holds or
// fails the next one.
class FakeCore implements HotkeyCore {
  readonly sent: string[] = [];
  readonly logs: string[] = [];
  readonly starts: { selectedText: string; isEditable: boolean }[] = [];
  private readonly next = new Map<string, Outcome>();
  private readonly held = new Map<string, ((error?: string) => void)[]>();
  config = (): Promise<HotkeyConfig> => Promise.resolve({ key: 'Right Alt', modifiers: [], display_name: 'Right Alt', is_legacy: true });

  constructor(private readonly clock: FakeClock) {}

  setNext(name: string, outcome: Outcome) {
    this.next.set(name, outcome);
  }

  settle(name: string, error?: string) {
    const waiting = this.held.get(name)?.shift();
    if (!waiting) throw new Error(`no ${name} is held`);
    waiting(error);
  }

  private call(name: string): Promise<unknown> {
    this.sent.push(`${name}@${this.clock.now()}`);
    const outcome = this.next.get(name) ?? { ok: true };
    this.next.delete(name);
    if (outcome === 'held')
      return new Promise((resolve, reject) => {
        this.held.set(name, [...(this.held.get(name) ?? []), (error) => (error === undefined ? resolve(null) : reject(error))]);
      });
    return outcome.ok ? Promise.resolve(null) : Promise.reject(outcome.error);
  }

  pressedWithSelection(selectedText: string, isEditable: boolean) {
    this.starts.push({ selectedText, isEditable });
    return this.call('start');
  }
  released = () => this.call('release');
  cancelled = () => this.call('cancel');
  shortTapDiscard = () => this.call('discard');
  handsFreeToggle = () => this.call('toggle');
  getTriggerKey = () => Promise.resolve('RightAlt');
  getHotkeyConfig = () => this.config();
  log = (message: string) => {
    this.logs.push(message);
    return Promise.resolve(null);
  };
}

const quiet = { log: () => {}, error: () => {} };

function setUp(hotkey: HotkeySetting = { key: 'Right Alt', modifiers: [] }) {
  const clock = new FakeClock();
  const core = new FakeCore(clock);
  const listener = new HotkeyListener(hotkey, {
    core,
    clock,
    focusedText: () => ({ selectedText: 'picked', isEditable: true }),
    console: quiet,
  });
  return { clock, core, listener };
}

// A step: "+Code" key down ("+Code*" a repeat), "-Code" key up, a number of milliseconds passing,
// "blur", "state:<hotkey-state>", "recording-cancelled", "recording-error", "trigger:<name>",
// {config} for "hotkey-config-changed", "hold:<command>" / "reject:<command>" for the next call's
// answer, "answer:<command>" / "fail:<command>" to settle the oldest held call.
type Step = string | number | { config: HotkeySetting };

async function play(steps: Step[], hotkey?: HotkeySetting) {
  const { clock, core, listener } = setUp(hotkey);
  const suppressed: string[] = [];
  for (const step of steps) {
    if (typeof step === 'number') await clock.advance(step);
    else if (typeof step === 'object') listener.hotkeyConfigChanged(step.config);
    else if (step.startsWith('+')) {
      const code = step.slice(1).replace(/\*$/, '');
      if (listener.keyDown(code, step.endsWith('*'))) suppressed.push(code);
    } else if (step.startsWith('-')) listener.keyUp(step.slice(1));
    else if (step === 'blur') listener.blur();
    else if (step === 'recording-cancelled' || step === 'recording-error') listener.recordingEnded();
    else {
      const [verb, value] = step.split(':') as [string, string];
      if (verb === 'state') listener.hotkeyState(value);
      else if (verb === 'trigger') listener.triggerKeyChanged(value);
      else if (verb === 'hold') core.setNext(value, 'held');
      else if (verb === 'reject') core.setNext(value, { ok: false, error: 'No input device found' });
      else if (verb === 'answer') core.settle(value);
      else if (verb === 'fail') core.settle(value, 'No input device found');
      else throw new Error(`unknown step ${step}`);
    }
    await flush();
  }
  return { sent: core.sent, logs: core.logs, suppressed, listener, core };
}

const L = (line: string) => `[HotkeyListener] ${line}`;
const started = (seq: number) => L(`startRecording seq=${seq}, isEditable=true, selLen=6`);
const ctrlShiftSpace = { key: 'Space', modifiers: ['Ctrl', 'Shift'] };
const ctrlSpace = { key: 'Space', modifiers: ['Ctrl'] };

interface Row {
  name: string;
  hotkey?: HotkeySetting;
  steps: Step[];
  sent: string[];
  // Every debug-log line, when given.
  logs?: string[];
  suppressed?: string[];
}

const rows: Row[] = [
  {
    name: 'hold for 1 s: start with the selection, release',
    steps: ['+AltRight', 'state:pressed', 1000, '-AltRight', 'state:released'],
    sent: ['start@0', 'release@1000'],
    logs: [started(1)],
    suppressed: ['AltRight'],
  },
  {
    name: 'key repeats of a held press send nothing more',
    steps: ['+AltRight', 'state:pressed', 300, '+AltRight*', '+AltRight*', 700, '-AltRight'],
    sent: ['start@0', 'release@1000'],
    suppressed: ['AltRight', 'AltRight', 'AltRight'],
  },
  {
    name: 'a tap is discarded 500 ms after its release',
    steps: ['+AltRight', 'state:pressed', 100, '-AltRight', 1000],
    sent: ['start@0', 'discard@600'],
  },
  {
    name: 'double tap enters hands-free, key-ups are ignored, a third press leaves it',
    steps: [
      '+AltRight', 'state:pressed', 100, '-AltRight', 200,
      '+AltRight', 'state:hands-free-pressed', 100, '-AltRight', 2000,
      '+AltRight', 'state:released', 100, '-AltRight', 1000,
    ],
    sent: ['start@0', 'toggle@300', 'toggle@2400'],
    logs: [started(1)],
  },
  {
    name: 'a second press 500 ms after a tap is no double tap',
    steps: ['+AltRight', 'state:pressed', 100, '-AltRight', 499, 'state:released', 1, '+AltRight', 'state:pressed', 50, '-AltRight', 1000],
    sent: ['start@0', 'discard@600', 'start@600', 'discard@1150'],
  },
  {
    name: 'hands-free not confirmed within 200 ms: the request is dropped and key-ups count again',
    steps: ['+AltRight', 'state:pressed', 100, '-AltRight', 100, '+AltRight', 300, '-AltRight'],
    sent: ['start@0', 'toggle@200', 'release@500'],
    logs: [started(1), L('hfPending stuck: backend rejected hands-free toggle, clearing')],
  },
  {
    name: 'the same for a combination',
    hotkey: ctrlSpace,
    steps: ['+ControlLeft', '+Space', 'state:pressed', 100, '-Space', 100, '+Space', 300],
    sent: ['start@0', 'toggle@200'],
    logs: [started(1), L('hfPending stuck (combo): backend rejected hands-free toggle, clearing')],
  },
  {
    name: 'a failed hands-free request is dropped at once',
    steps: ['+AltRight', 'state:pressed', 100, '-AltRight', 'reject:toggle', 100, '+AltRight', 50, '-AltRight'],
    sent: ['start@0', 'toggle@200', 'release@250'],
    logs: [started(1)],
  },
  {
    name: 'another key during the press cancels it once; its release sends nothing',
    steps: ['+AltRight', 'state:pressed', 500, '+KeyA', '+KeyB', 'state:cancelled', 'recording-cancelled', 100, '-KeyA', '-KeyB', 100, '-AltRight', 1000],
    sent: ['start@0', 'cancel@500'],
    suppressed: ['AltRight', 'KeyA'],
  },
  {
    name: 'legacy mode: another key already held keeps the trigger from starting',
    steps: ['+ShiftLeft', 100, '+AltRight', 1000, '-AltRight', '-ShiftLeft'],
    sent: [],
    suppressed: ['AltRight'],
  },
  {
    name: 'combination: Ctrl and Shift wait, Space starts, other held keys do not matter, no default is prevented',
    hotkey: ctrlShiftSpace,
    steps: ['+AltLeft', '+ControlLeft', 100, '+ShiftLeft', 100, '+Space', 'state:pressed', 1000, '-Space', 'state:released', '-ShiftLeft', '-ControlLeft'],
    sent: ['start@200', 'release@1200'],
    suppressed: [],
  },
  ...['ControlLeft', 'ShiftLeft'].map((code) => ({
    name: `combination: releasing ${code} ends the press`,
    hotkey: ctrlShiftSpace,
    steps: ['+ControlLeft', '+ShiftLeft', '+Space', 'state:pressed', 1000, `-${code}`, 'state:released', '-Space'],
    sent: ['start@0', 'release@1000'],
  })),
  {
    name: 'combination: another key cancels and is suppressed',
    hotkey: ctrlSpace,
    steps: ['+ControlLeft', '+Space', 'state:pressed', 500, '+KeyZ', 100, '-Space'],
    sent: ['start@0', 'cancel@500'],
    suppressed: ['KeyZ'],
  },
  {
    name: 'a key-up during the start makes its answer a release',
    steps: ['hold:start', '+AltRight', 100, '-AltRight', 100, 'answer:start', 'state:pressed', 1000],
    sent: ['start@0', 'release@200'],
  },
  {
    name: 'another key during the start makes its answer a release',
    steps: ['hold:start', '+AltRight', 100, '+KeyA', 100, 'answer:start', 1000, '-KeyA', '-AltRight'],
    sent: ['start@0', 'release@200'],
    suppressed: ['AltRight', 'KeyA'],
  },
  {
    name: 'a second press during the start starts again; the first answer is stale and released',
    steps: ['hold:start', '+AltRight', 100, '-AltRight', 50, '+AltRight', 50, 'answer:start', 'state:pressed', 1000, '-AltRight'],
    sent: ['start@0', 'start@150', 'release@200', 'release@1200'],
    logs: [
      started(1),
      L('RACE: new keydown while isStarting=true, invalidating seq=1'),
      started(2),
      L('Stale invoke returned: seq=1, current=2, sending release'),
    ],
  },
  {
    name: 'combination: the race has its own line',
    hotkey: ctrlSpace,
    steps: ['hold:start', '+ControlLeft', '+Space', 100, '-Space', '+Space', 'answer:start'],
    sent: ['start@0', 'start@100', 'release@100'],
    logs: [
      started(1),
      L('RACE (combo): new press while isStarting=true, invalidating seq=1'),
      started(2),
      L('Stale invoke returned: seq=1, current=2, sending release'),
    ],
  },
  {
    name: 'a start that fails leaves the press untracked',
    steps: ['reject:start', '+AltRight', 1000, '-AltRight', 1000],
    sent: ['start@0'],
    logs: [started(1), L('invoke ERROR seq=1: No input device found')],
  },
  {
    name: 'a start that never answers is given up after 3 s; the next press starts again',
    steps: ['hold:start', '+AltRight', 2999, '+AltRight*', 1, '-AltRight', 100, '+AltRight', 500, '-AltRight'],
    sent: ['start@0', 'start@3100', 'release@3600'],
    logs: [started(1), L('SAFETY TIMEOUT: isStartingRef stuck for 3s, seq=1, resetting'), started(2)],
  },
  {
    name: 'focus lost after the core reported the press: nothing is sent, the hook finishes it',
    steps: ['+AltRight', 'state:pressed', 500, 'blur', 2000],
    sent: ['start@0'],
  },
  {
    name: 'focus lost before the core reported the press: cancelled',
    steps: ['+AltRight', 500, 'blur', 2000],
    sent: ['start@0', 'cancel@500'],
  },
  {
    name: 'focus lost during the start: its answer is a release',
    steps: ['hold:start', '+AltRight', 100, 'blur', 'answer:start'],
    sent: ['start@0', 'release@100'],
  },
  {
    name: 'focus lost while a tap waits: the discard is never sent',
    steps: ['+AltRight', 'state:pressed', 100, '-AltRight', 100, 'blur', 1000],
    sent: ['start@0'],
  },
  {
    name: 'a recording the hook started is taken over by a press and released here',
    steps: ['state:pressed', '+AltRight', 1000, '-AltRight'],
    sent: ['release@1000'],
  },
  {
    name: 'the release of a recording the hook started is taken over',
    steps: ['state:pressed', 100, '-AltRight', 'state:released', '-AltRight'],
    sent: ['release@100'],
  },
  {
    name: 'a key not in the key table with no modifiers never triggers',
    hotkey: { key: 'Enter', modifiers: [] },
    steps: ['+Enter', 1000, '-Enter', '+AltRight', 1000, '-AltRight'],
    sent: [],
    suppressed: [],
  },
  {
    name: 'a key not in the key table leaves the modifiers',
    hotkey: { key: 'Enter', modifiers: ['Ctrl'] },
    steps: ['+ControlRight', 'state:pressed', 1000, '-ControlRight'],
    sent: ['start@0', 'release@1000'],
  },
  {
    name: '"trigger-key-changed" BothAlt: either Alt triggers',
    steps: ['trigger:BothAlt', '+AltLeft', 'state:pressed', 1000, '-AltLeft', 'state:released', 100, '+AltRight', 'state:pressed', 1000, '-AltRight'],
    sent: ['start@0', 'release@1000', 'start@1100', 'release@2100'],
  },
  {
    name: '"hotkey-config-changed" replaces what is matched',
    steps: [{ config: ctrlSpace }, '+AltRight', 1000, '-AltRight', '+ControlLeft', '+Space', 'state:pressed', 1000, '-Space'],
    sent: ['start@1000', 'release@2000'],
    logs: [L('Config changed: key=Space, mods=["Ctrl"], resolved.isLegacy=false, allCodes=["ControlLeft","ControlRight","Space"]'), started(1)],
  },
  // Faults of the plain rules, mended.
  {
    name: 'a start answered after its guard, with the key released in the gap, is released',
    steps: ['hold:start', '+AltRight', 3100, '-AltRight', 100, 'answer:start', 'state:pressed', 5000],
    sent: ['start@0', 'release@3200'],
    logs: [started(1), L('SAFETY TIMEOUT: isStartingRef stuck for 3s, seq=1, resetting')],
  },
  {
    name: 'a start answered after its guard with the key still held is tracked',
    steps: ['hold:start', '+AltRight', 3100, 'answer:start', 'state:pressed', 1000, '-AltRight'],
    sent: ['start@0', 'release@4100'],
  },
  {
    name: 'the same for a combination no longer complete',
    hotkey: ctrlSpace,
    steps: ['hold:start', '+ControlLeft', '+Space', 3100, '-Space', 100, 'answer:start', 5000],
    sent: ['start@0', 'release@3200'],
  },
  {
    name: 'a lone modifier as the key is a combination of that modifier',
    hotkey: { key: 'Left Shift', modifiers: [] },
    steps: ['+ShiftRight', 100, '-ShiftRight', '+ShiftLeft', 'state:pressed', 1000, '-ShiftLeft'],
    sent: ['start@100', 'release@1100'],
    suppressed: [],
  },
  {
    name: '"hotkey-config-changed" with the display name "Fn" matches the Globe key',
    steps: [{ config: { key: 'Fn', modifiers: [] } }, '+Fn', 'state:pressed', 1000, '-Fn'],
    sent: ['start@0', 'release@1000'],
    suppressed: ['Fn'],
  },
  {
    name: 'another key during a start after an earlier cancelled start still cancels',
    steps: [
      'hold:start', '+AltRight', 50, '+KeyA', 50, 'answer:start', '-KeyA', '-AltRight', 500,
      'hold:start', '+AltRight', 50, '+KeyA', 50, 'answer:start', 1000, '-KeyA', '-AltRight',
    ],
    sent: ['start@0', 'release@100', 'start@600', 'release@700'],
  },
];

describe('hotkey listener', () => {
  test.each(rows)('$name', async ({ hotkey, steps, sent, logs, suppressed }) => {
    const result = await play(steps, hotkey);
    expect(result.sent).toEqual(sent);
    if (logs) expect(result.logs).toEqual(logs);
    if (suppressed) expect(result.suppressed).toEqual(suppressed);
  });

  test('a start sends the page selection and whether the focused element is editable', async () => {
    const { core } = await play(['+AltRight']);
    expect(core.starts).toEqual([{ selectedText: 'picked', isEditable: true }]);
  });

  test.each<[string, () => Promise<HotkeyConfig>, string]>([
    [
      'answered',
      () => Promise.resolve({ key: 'Space', modifiers: ['Ctrl'], display_name: 'Ctrl+Space', is_legacy: false }),
      L('Core hotkey config: key=Space, mods=["Ctrl"], isLegacy=false'),
    ],
    ['failed', () => Promise.reject('no config'), L('get_hotkey_config FAILED: no config')],
  ])('start: the core configuration %s goes to the debug log and changes nothing', async (_name, config, line) => {
    const { core, listener } = setUp();
    core.config = config;
    listener.start();
    await flush();
    expect(core.logs).toEqual([line]);
    expect(listener.current.triggerKeyName).toBe('RightAlt');
    expect(listener.current.resolvedHotkey.legacyCodes).toEqual(['AltRight']);
  });

  test('after the page goes away, its timers and late answers do nothing', async () => {
    const { clock, core, listener } = setUp();
    core.setNext('start', 'held');
    listener.keyDown('AltRight', false);
    listener.keyUp('AltRight');
    listener.keyDown('AltRight', false);
    await flush();
    listener.keyUp('AltRight');
    listener.dispose();
    core.settle('start');
    await clock.advance(5000);
    expect(core.sent).toEqual(['start@0', 'start@0']);
    expect(core.logs).toHaveLength(3);
  });
});
