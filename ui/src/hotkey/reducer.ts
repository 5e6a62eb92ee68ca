// The hotkey listener's decisions as a pure function: the state of one window's listener and one
// input (a key, a blur, a core event, a command's answer, a timer) give the next state and what to
// do (commands, timers, log lines). listener.ts carries the effects out; nothing here reads the
// clock or the page.
//
// The gestures mirror the core's keyboard hook, so a dictation feels the same inside the program's
// windows: hold to talk, a short tap thrown away, a double tap for hands-free, another key
// cancelling a press, a press ending hands-free.
import { isComplete, isHeld, resolveHotkey, resolveTriggerKey, type HotkeySetting, type ResolvedHotkey } from './resolve';

export const DOUBLE_TAP_WINDOW_MS = 500;
export const SHORT_TAP_LIMIT_MS = 400;
export const START_SAFETY_TIMEOUT_MS = 3000;
export const HANDS_FREE_CONFIRM_MS = 200;

export interface ListenerState {
  resolvedHotkey: ResolvedHotkey;
  // The core's trigger-key name; for diagnostics only, the resolution decides what matches.
  triggerKeyName: string;
  // Codes held down while this window had the focus.
  pressedCodes: ReadonlySet<string>;
  // A press of the hotkey is tracked here: reported to the core, or taken over from the hook.
  hotkeyPressed: boolean;
  // The tracked press was cancelled by another key.
  pressCancelled: boolean;
  // A start command is in flight.
  isStarting: boolean;
  // The key went up (or the press was cancelled) while the start was in flight.
  releasedDuringInvoke: boolean;
  // Number of the latest start; only its answer may change the tracked press.
  seq: number;
  // The start whose 3 s guard runs, or null.
  safetyTimer: number | null;
  // The core reports a recording (its "hotkey-state"), whoever started it.
  backendRecording: boolean;
  hfActive: boolean;
  // A double tap asked for hands-free and the core has not confirmed it yet.
  hfPending: boolean;
  pressStartTime: number;
  // The release of a short tap still waiting for a second tap; 0 when none.
  lastShortTapTime: number;
  // The timer that throws the short tap away runs.
  pendingRelease: boolean;
}

export type TimerName = 'safety' | 'pending-release' | 'hands-free-check';

export type Input =
  | { type: 'key-down'; code: string; repeat: boolean; now: number }
  | { type: 'key-up'; code: string; now: number }
  | { type: 'blur' }
  | { type: 'hotkey-state'; value: string }
  // "recording-cancelled" or "recording-error"
  | { type: 'recording-ended' }
  | { type: 'trigger-key-changed'; name: string }
  | { type: 'hotkey-config-changed'; setting: HotkeySetting }
  // get_trigger_key's answer at start: diagnostics, it changes nothing that is matched.
  | { type: 'trigger-key-read'; name: string }
  | { type: 'start-answered'; seq: number; failure?: { error: unknown } }
  // The answer to a double tap's hands-free request.
  | { type: 'toggle-answered'; failed: boolean }
  | { type: 'timer-fired'; timer: TimerName };

export type SessionCommand = 'released' | 'cancelled' | 'short-tap-discard' | 'hands-free-toggle';

export type Effect =
  // Read the page's selection, log the start, send the start command and answer with start-answered.
  | { type: 'start'; seq: number }
  // `answer`: feed the command's outcome back as toggle-answered.
  | { type: 'send'; command: SessionCommand; answer?: boolean }
  | { type: 'set-timer'; timer: TimerName; ms: number }
  | { type: 'clear-timer'; timer: TimerName }
  // A line for the debug log (and the console).
  | { type: 'log'; line: string }
  // A decision, for the page console only.
  | { type: 'note'; text: string };

export interface Step {
  state: ListenerState;
  effects: Effect[];
  // Prevent the key's default action.
  suppress: boolean;
}

export function initialState(setting: HotkeySetting): ListenerState {
  return {
    resolvedHotkey: resolveHotkey(setting),
    triggerKeyName: 'RightAlt',
    pressedCodes: new Set(),
    hotkeyPressed: false,
    pressCancelled: false,
    isStarting: false,
    releasedDuringInvoke: false,
    seq: 0,
    safetyTimer: null,
    backendRecording: false,
    hfActive: false,
    hfPending: false,
    pressStartTime: 0,
    lastShortTapTime: 0,
    pendingRelease: false,
  };
}

type Draft = Omit<ListenerState, 'pressedCodes'> & { pressedCodes: Set<string> };

class Transition {
  readonly effects: Effect[] = [];
  suppress = false;

  constructor(readonly s: Draft) {}

  log(line: string) {
    this.effects.push({ type: 'log', line: `[HotkeyListener] ${line}` });
  }
  note(text: string) {
    this.effects.push({ type: 'note', text });
  }
  send(command: SessionCommand, answer = false) {
    this.effects.push(answer ? { type: 'send', command, answer } : { type: 'send', command });
  }
  setTimer(timer: TimerName, ms: number) {
    this.effects.push({ type: 'set-timer', timer, ms });
  }
  clearTimer(timer: TimerName) {
    this.effects.push({ type: 'clear-timer', timer });
  }

  get combo() {
    return !this.s.resolvedHotkey.isLegacy;
  }

  startRecording(now: number) {
    const s = this.s;
    s.pressStartTime = now;
    s.seq += 1;
    s.isStarting = true;
    s.releasedDuringInvoke = false;
    // NOTE: a cancel left over from an earlier start would otherwise keep another key from
    // cancelling this one.
    s.pressCancelled = false;
    s.safetyTimer = s.seq;
    this.setTimer('safety', START_SAFETY_TIMEOUT_MS);
    this.effects.push({ type: 'start', seq: s.seq });
  }

  stopPendingRelease() {
    if (!this.s.pendingRelease) return;
    this.s.pendingRelease = false;
    this.clearTimer('pending-release');
  }

  stopSafetyTimer() {
    if (this.s.safetyTimer === null) return;
    this.s.safetyTimer = null;
    this.clearTimer('safety');
  }

  // The core ended or never confirmed the recording.
  recordingOver() {
    this.s.backendRecording = false;
    this.s.hfActive = false;
    this.s.hfPending = false;
  }
}

// A key that is not the hotkey cancels a tracked press, or turns a start in flight into a release.
function otherKeyDown(t: Transition) {
  const s = t.s;
  if (!(s.hotkeyPressed || s.isStarting) || s.pressCancelled) return;
  s.pressCancelled = true;
  t.suppress = true;
  if (s.hotkeyPressed) {
    t.note('another key during the press: cancelling');
    t.send('cancelled');
  } else {
    t.note('another key during the start: it will be released');
    s.releasedDuringInvoke = true;
  }
}

// A fresh press of the (complete) hotkey while nothing is tracked or starting.
function freshPress(t: Transition, repeat: boolean, now: number) {
  const s = t.s;
  if (s.hfActive) {
    if (repeat) return;
    t.note('press during hands-free: leaving it');
    t.send('hands-free-toggle');
    return;
  }
  if (s.lastShortTapTime > 0 && now - s.lastShortTapTime < DOUBLE_TAP_WINDOW_MS) {
    t.note('double tap: asking for hands-free');
    s.lastShortTapTime = 0;
    s.hfPending = true;
    t.stopPendingRelease();
    t.send('hands-free-toggle', true);
    return;
  }
  if (s.backendRecording) {
    t.note('taking over the recording the core runs');
    s.hotkeyPressed = true;
    s.pressCancelled = false;
    s.pressStartTime = now;
    return;
  }
  const legacyCodes = s.resolvedHotkey.legacyCodes;
  if (!t.combo && [...s.pressedCodes].some((code) => !legacyCodes.includes(code))) {
    t.note('another key is held: press ignored');
    return;
  }
  t.startRecording(now);
}

function keyDown(t: Transition, code: string, repeat: boolean, now: number) {
  const s = t.s;
  s.pressedCodes.add(code);
  if (!s.resolvedHotkey.allCodes.includes(code)) return otherKeyDown(t);
  // A trigger key alone would reach the web view's menu and shortcuts; a combination's keys are
  // ordinary keys and keep their default.
  if (!t.combo) t.suppress = true;
  const complete = t.combo ? isComplete(s.resolvedHotkey, s.pressedCodes) : true;
  if (!complete) return;
  if (!s.hotkeyPressed && !s.isStarting) return freshPress(t, repeat, now);
  if (s.isStarting && !s.hotkeyPressed && !repeat) {
    t.log(`${t.combo ? 'RACE (combo): new press' : 'RACE: new keydown'} while isStarting=true, invalidating seq=${s.seq}`);
    t.stopSafetyTimer();
    t.startRecording(now);
  }
}

function keyUp(t: Transition, code: string, now: number) {
  const s = t.s;
  s.pressedCodes.delete(code);
  if (!s.resolvedHotkey.allCodes.includes(code)) return;
  if (s.hfPending || s.hfActive) return;
  if (s.isStarting) {
    s.releasedDuringInvoke = true;
    return;
  }
  if (s.hotkeyPressed) {
    s.hotkeyPressed = false;
    if (s.pressCancelled) {
      // The cancel went out with the other key.
    } else if (now - s.pressStartTime < SHORT_TAP_LIMIT_MS) {
      t.note('short tap: discarded unless a second tap follows');
      s.lastShortTapTime = now;
      s.pendingRelease = true;
      t.setTimer('pending-release', DOUBLE_TAP_WINDOW_MS);
    } else {
      t.note('long press: releasing');
      s.lastShortTapTime = 0;
      t.send('released');
    }
    s.pressCancelled = false;
    return;
  }
  if (s.backendRecording) {
    // A combination's second key-up after a short tap: the tap's own timer decides.
    if (s.pendingRelease) return;
    t.note('release of a recording the core started: releasing');
    s.backendRecording = false;
    t.send('released');
  }
}

// The window lost the focus: its key-ups will not come. A press the core has reported goes on and
// the core's hook sees its release wherever it happens; one the core has not reported is cancelled.
function blur(t: Transition) {
  const s = t.s;
  const wasTracked = s.hotkeyPressed;
  s.hotkeyPressed = false;
  s.pressCancelled = false;
  s.hfPending = false;
  s.pressedCodes.clear();
  if (s.pendingRelease) {
    t.stopPendingRelease();
    s.lastShortTapTime = 0;
  }
  if (s.isStarting) s.releasedDuringInvoke = true;
  if (wasTracked && !s.backendRecording && !s.hfActive) {
    t.note('focus lost during an unconfirmed press: cancelling');
    t.send('cancelled');
  }
}

function hotkeyState(t: Transition, value: string) {
  const s = t.s;
  if (value === 'pressed') {
    s.backendRecording = true;
    s.hfActive = false;
  } else if (value === 'hands-free-pressed') {
    s.backendRecording = true;
    s.hfActive = true;
    s.hfPending = false;
    s.hotkeyPressed = false;
    s.isStarting = false;
    t.stopSafetyTimer();
    t.stopPendingRelease();
    s.lastShortTapTime = 0;
  } else {
    t.recordingOver();
  }
}

function startAnswered(t: Transition, seq: number, failure: { error: unknown } | undefined) {
  const s = t.s;
  const current = seq === s.seq;
  if (failure) {
    t.log(`invoke ERROR seq=${seq}: ${String(failure.error)}`);
  } else if (!current) {
    t.log(`Stale invoke returned: seq=${seq}, current=${s.seq}, sending release`);
    t.send('released');
  } else if (s.hfPending || s.hfActive) {
    t.note('start answered: hands-free owns the recording');
  } else if (s.releasedDuringInvoke) {
    t.note('start answered after the release: releasing');
    s.hotkeyPressed = false;
    t.send('released');
  } else if (!isHeld(s.resolvedHotkey, s.pressedCodes)) {
    // NOTE: the key went up after the start's guard gave up on it, so no key-up will end this press;
    // tracking it would leave the recording running to the session limit.
    t.note('start answered, but the hotkey is no longer held: releasing');
    s.hotkeyPressed = false;
    t.send('released');
  } else {
    s.hotkeyPressed = true;
    s.pressCancelled = false;
  }
  if (current) {
    s.isStarting = false;
    t.stopSafetyTimer();
  }
}

function timerFired(t: Transition, timer: TimerName) {
  const s = t.s;
  switch (timer) {
    case 'safety':
      if (s.isStarting && s.safetyTimer === s.seq) {
        t.log(`SAFETY TIMEOUT: isStartingRef stuck for 3s, seq=${s.seq}, resetting`);
        s.isStarting = false;
      }
      s.safetyTimer = null;
      return;
    case 'pending-release':
      t.note('no second tap: discarding the short tap');
      s.pendingRelease = false;
      s.lastShortTapTime = 0;
      t.send('short-tap-discard');
      return;
    case 'hands-free-check':
      if (s.hfPending && !s.hfActive) {
        t.log(`hfPending stuck${t.combo ? ' (combo)' : ''}: backend rejected hands-free toggle, clearing`);
        s.hfPending = false;
      }
      return;
  }
}

export function reduce(state: ListenerState, input: Input): Step {
  const t = new Transition({ ...state, pressedCodes: new Set(state.pressedCodes) });
  const s = t.s;
  switch (input.type) {
    case 'key-down':
      keyDown(t, input.code, input.repeat, input.now);
      break;
    case 'key-up':
      keyUp(t, input.code, input.now);
      break;
    case 'blur':
      blur(t);
      break;
    case 'hotkey-state':
      hotkeyState(t, input.value);
      break;
    case 'recording-ended':
      t.recordingOver();
      break;
    case 'trigger-key-changed':
      s.triggerKeyName = input.name;
      s.resolvedHotkey = resolveTriggerKey(input.name);
      break;
    case 'hotkey-config-changed': {
      const { key, modifiers } = input.setting;
      s.resolvedHotkey = resolveHotkey(input.setting);
      t.log(
        `Config changed: key=${key}, mods=${JSON.stringify(modifiers)}, resolved.isLegacy=${s.resolvedHotkey.isLegacy}, ` +
          `allCodes=${JSON.stringify(s.resolvedHotkey.allCodes)}`,
      );
      break;
    }
    case 'trigger-key-read':
      s.triggerKeyName = input.name;
      break;
    case 'start-answered':
      startAnswered(t, input.seq, input.failure);
      break;
    case 'toggle-answered':
      if (input.failed) s.hfPending = false;
      else t.setTimer('hands-free-check', HANDS_FREE_CONFIRM_MS);
      break;
    case 'timer-fired':
      timerFired(t, input.timer);
      break;
  }
  return { state: s, effects: t.effects, suppress: t.suppress };
}
