import { describe, expect, test } from 'vitest';

import type { Shortcut } from '../../shortcut';
import { ShortcutRecording, SINGLE_MODIFIER_WAIT_MS, type RecordingKeyEvent } from './shortcut-recording';

// Key events as a US keyboard sends them; a step is "down X", "up X" or "wait N".
const KEYS: Record<string, Omit<RecordingKeyEvent, 'altKey' | 'ctrlKey' | 'shiftKey' | 'metaKey'>> = {
  LeftAlt: { key: 'Alt', code: 'AltLeft', location: 1 },
  RightAlt: { key: 'Alt', code: 'AltRight', location: 2 },
  LeftCtrl: { key: 'Control', code: 'ControlLeft', location: 1 },
  RightCtrl: { key: 'Control', code: 'ControlRight', location: 2 },
  LeftShift: { key: 'Shift', code: 'ShiftLeft', location: 1 },
  Meta: { key: 'Meta', code: 'MetaLeft', location: 1 },
  A: { key: 'a', code: 'KeyA', location: 0 },
  S: { key: 's', code: 'KeyS', location: 0 },
  V: { key: 'v', code: 'KeyV', location: 0 },
  Z: { key: 'z', code: 'KeyZ', location: 0 },
  F4: { key: 'F4', code: 'F4', location: 0 },
  F5: { key: 'F5', code: 'F5', location: 0 },
  Enter: { key: 'Enter', code: 'Enter', location: 0 },
  Numpad5: { key: '5', code: 'Numpad5', location: 3 },
  Space: { key: ' ', code: 'Space', location: 0 },
  Escape: { key: 'Escape', code: 'Escape', location: 0 },
};

// How an engine sets a modifier key's own flag on its key events (both set the other flags as held):
// Chromium clears it at the key-up; WebKitGTK on X11 still has it on at the key-up (state before the event).
type Engine = 'chromium' | 'webkitgtk';
const ENGINES: Engine[] = ['chromium', 'webkitgtk'];

function recorder(engine: Engine = 'chromium') {
  let now = 0;
  const timers: { at: number; fire: () => void; live: boolean }[] = [];
  const reported: Shortcut[] = [];
  const recording = new ShortcutRecording({
    report: (shortcut) => reported.push(shortcut),
    changed: () => {},
    after: (ms, fire) => {
      const timer = { at: now + ms, fire, live: true };
      timers.push(timer);
      return () => void (timer.live = false);
    },
  });
  const flags = { altKey: false, ctrlKey: false, shiftKey: false, metaKey: false };
  const flagOf: Record<string, keyof typeof flags> = { Alt: 'altKey', Control: 'ctrlKey', Shift: 'shiftKey', Meta: 'metaKey' };
  const run = (steps: string) => {
    for (const step of steps.split(', ')) {
      const [action, name] = step.split(' ') as [string, string];
      if (action === 'wait') {
        now += Number(name);
        for (const timer of timers.filter((t) => t.live && t.at <= now)) {
          timer.live = false;
          timer.fire();
        }
        continue;
      }
      const key = KEYS[name]!;
      const flag = flagOf[key.key];
      const before = { ...flags };
      if (flag) flags[flag] = action === 'down';
      if (action === 'down') recording.keyDown({ ...key, ...flags });
      else recording.keyUp({ ...key, ...(engine === 'webkitgtk' ? before : flags) });
    }
  };
  return { recording, reported, run };
}

describe.each(ENGINES)('ShortcutRecording with %s key flags', (engine) => {
  const SINGLE = 'settings.hotkey.error_single_char';
  const CONFLICT = 'settings.hotkey.error_system_conflict';
  const wait = `wait ${SINGLE_MODIFIER_WAIT_MS}`;
  test.each([
    ['Right Alt alone, before the wait', `down RightAlt, up RightAlt, wait ${SINGLE_MODIFIER_WAIT_MS - 1}`, [], null, true],
    ['Right Alt alone, after the wait', `down RightAlt, up RightAlt, ${wait}`, [{ key: 'Right Alt', modifiers: [] }], null, false],
    ['Right Ctrl alone', `down RightCtrl, up RightCtrl, ${wait}`, [{ key: 'Right Ctrl', modifiers: [] }], null, false],
    ['a chord in group order', 'down LeftCtrl, down LeftAlt, up LeftCtrl, up LeftAlt', [{ key: '', modifiers: ['Left Alt', 'Left Ctrl'] }], null, false],
    ['a chord released in press order', 'down LeftCtrl, down LeftAlt, up LeftAlt, up LeftCtrl', [{ key: '', modifiers: ['Left Alt', 'Left Ctrl'] }], null, false],
    ['Left Ctrl and Space', 'down LeftCtrl, down Space', [{ key: 'Space', modifiers: ['Left Ctrl'] }], null, false],
    ['Left Ctrl and V', 'down LeftCtrl, down V', [], CONFLICT, false],
    ['Shift and a letter', 'down LeftShift, down A', [{ key: 'A', modifiers: ['Left Shift'] }], null, false],
    ['a letter alone', 'down A', [], SINGLE, false],
    ['Meta and S', 'down Meta, down S', [], CONFLICT, false],
    ['Right Ctrl and Z', 'down RightCtrl, down Z', [], CONFLICT, false],
    ['Left Alt and F4', 'down LeftAlt, down F4', [], CONFLICT, false],
    ['Left Alt and F5', 'down LeftAlt, down F5', [{ key: 'F5', modifiers: ['Left Alt'] }], null, false],
    ['Enter is no key of a shortcut', 'down Enter, up Enter', [], null, true],
    ['a numpad key is no key of a shortcut', 'down Numpad5, up Numpad5', [], null, true],
    ['the other Alt replaces the held one', 'down LeftAlt, down RightAlt, down A', [{ key: 'A', modifiers: ['Right Alt'] }], null, false],
    ['Escape', 'down LeftCtrl, down Escape', [], null, false],
    ['a key released after a modifier within the wait', `down LeftAlt, up LeftAlt, wait 100, up A, ${wait}`, [{ key: 'A', modifiers: ['Left Alt'] }], null, false],
  ] as const)('%s', (_, steps, reported, error, listening) => {
    const r = recorder(engine);
    r.recording.start();
    r.run(steps);
    expect(r.reported).toEqual(reported);
    expect(r.recording.current.error).toBe(error);
    expect(r.recording.current.listening).toBe(listening);
  });

  test('Ctrl held before listening began counts through the event flag', () => {
    const r = recorder(engine);
    r.run('down LeftCtrl');
    r.recording.start();
    r.run('down V');
    expect(r.reported).toEqual([]);
    expect(r.recording.current.error).toBe(CONFLICT);
  });

  test('the preview follows the modifiers held', () => {
    const r = recorder(engine);
    r.recording.start();
    r.run('down LeftCtrl, down LeftShift');
    expect(r.recording.current.preview).toEqual({ key: '', modifiers: ['Left Ctrl', 'Left Shift'] });
    r.run('up LeftShift');
    expect(r.recording.current.preview).toEqual({ key: '', modifiers: ['Left Ctrl'] });
  });

  test('a new start forgets a pending single modifier and the last error', () => {
    const r = recorder(engine);
    r.recording.start();
    r.run('down A');
    expect(r.recording.current.error).toBe(SINGLE);
    r.recording.start();
    expect(r.recording.current).toEqual({ listening: true, error: null, preview: null });
    r.run('down RightAlt, up RightAlt');
    r.recording.start();
    r.run(wait);
    expect(r.reported).toEqual([]);
  });
});
