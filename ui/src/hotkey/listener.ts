// One window's hotkey listener: feeds keys, blurs, core events and answers to the reducer and
// carries out what it decides. The core, the clock and the page are handed in, so tests drive it
// with their own; dom.ts wires it to the window and the bridge.
import type { HotkeyConfig } from '../bridge/commands';
import { initialState, reduce, type Effect, type Input, type ListenerState, type SessionCommand, type TimerName } from './reducer';
import type { HotkeySetting } from './resolve';

// The core's session commands and the debug log, as the listener uses them.
export interface HotkeyCore {
  pressedWithSelection(selectedText: string, isEditable: boolean): Promise<unknown>;
  released(): Promise<unknown>;
  cancelled(): Promise<unknown>;
  shortTapDiscard(): Promise<unknown>;
  handsFreeToggle(): Promise<unknown>;
  getTriggerKey(): Promise<string>;
  getHotkeyConfig(): Promise<HotkeyConfig>;
  log(message: string): Promise<unknown>;
}

export interface Clock {
  now(): number;
  // Calls `fire` once after `ms`; the returned function cancels that.
  after(ms: number, fire: () => void): () => void;
}

export interface FocusedText {
  selectedText: string;
  isEditable: boolean;
}

export interface ListenerDeps {
  core: HotkeyCore;
  clock: Clock;
  // The page's selection and whether the focused element takes text, read when a recording starts.
  focusedText(): FocusedText;
  console?: Pick<Console, 'log' | 'error'>;
}

const TAG = '[HotkeyListener]';

export class HotkeyListener {
  private state: ListenerState;
  private readonly timers = new Map<TimerName, () => void>();
  private disposed = false;
  private readonly console: Pick<Console, 'log' | 'error'>;

  constructor(
    setting: HotkeySetting,
    private readonly deps: ListenerDeps,
  ) {
    this.state = initialState(setting);
    this.console = deps.console ?? globalThis.console;
  }

  get current(): ListenerState {
    return this.state;
  }

  // Asks the core for its trigger key and configuration; both only go to the diagnostics.
  start(): void {
    const { core } = this.deps;
    core.getTriggerKey().then(
      (name) => this.dispatch({ type: 'trigger-key-read', name }),
      (error: unknown) => this.console.error(TAG, 'get_trigger_key failed:', error),
    );
    core.getHotkeyConfig().then(
      ({ key, modifiers, is_legacy }) =>
        this.log(`${TAG} Core hotkey config: key=${key}, mods=${JSON.stringify(modifiers)}, isLegacy=${is_legacy}`),
      (error: unknown) => this.log(`${TAG} get_hotkey_config FAILED: ${String(error)}`),
    );
  }

  // Answers whether the key's default action is to be prevented.
  keyDown(code: string, repeat: boolean): boolean {
    return this.dispatch({ type: 'key-down', code, repeat, now: this.deps.clock.now() });
  }

  keyUp(code: string): void {
    this.dispatch({ type: 'key-up', code, now: this.deps.clock.now() });
  }

  blur(): void {
    this.dispatch({ type: 'blur' });
  }

  hotkeyState(value: string): void {
    this.dispatch({ type: 'hotkey-state', value });
  }

  recordingEnded(): void {
    this.dispatch({ type: 'recording-ended' });
  }

  triggerKeyChanged(name: string): void {
    this.dispatch({ type: 'trigger-key-changed', name });
  }

  hotkeyConfigChanged(setting: HotkeySetting): void {
    this.dispatch({ type: 'hotkey-config-changed', setting });
  }

  // The page goes away: both timers stop and answers still on their way change nothing.
  dispose(): void {
    this.disposed = true;
    for (const cancel of this.timers.values()) cancel();
    this.timers.clear();
  }

  private dispatch(input: Input): boolean {
    if (this.disposed) return false;
    const step = reduce(this.state, input);
    this.state = step.state;
    for (const effect of step.effects) this.run(effect);
    return step.suppress;
  }

  private run(effect: Effect): void {
    switch (effect.type) {
      case 'start':
        return this.sendStart(effect.seq);
      case 'send':
        return this.send(effect.command, effect.answer ?? false);
      case 'set-timer': {
        this.timers.get(effect.timer)?.();
        const cancel = this.deps.clock.after(effect.ms, () => {
          this.timers.delete(effect.timer);
          this.dispatch({ type: 'timer-fired', timer: effect.timer });
        });
        this.timers.set(effect.timer, cancel);
        return;
      }
      case 'clear-timer':
        this.timers.get(effect.timer)?.();
        this.timers.delete(effect.timer);
        return;
      case 'log':
        return this.log(effect.line);
      case 'note':
        this.console.log(TAG, effect.text);
        return;
    }
  }

  private sendStart(seq: number): void {
    const { selectedText, isEditable } = this.deps.focusedText();
    this.log(`${TAG} startRecording seq=${seq}, isEditable=${isEditable}, selLen=${selectedText.length}`);
    this.deps.core.pressedWithSelection(selectedText, isEditable).then(
      () => this.dispatch({ type: 'start-answered', seq }),
      (error: unknown) => this.dispatch({ type: 'start-answered', seq, failure: { error } }),
    );
  }

  private send(command: SessionCommand, answer: boolean): void {
    const { core } = this.deps;
    const calls: Record<SessionCommand, () => Promise<unknown>> = {
      released: () => core.released(),
      cancelled: () => core.cancelled(),
      'short-tap-discard': () => core.shortTapDiscard(),
      'hands-free-toggle': () => core.handsFreeToggle(),
    };
    calls[command]().then(
      () => answer && this.dispatch({ type: 'toggle-answered', failed: false }),
      (error: unknown) => {
        this.console.error(TAG, `${command} failed:`, error);
        if (answer) this.dispatch({ type: 'toggle-answered', failed: true });
      },
    );
  }

  private log(line: string): void {
    this.console.log(line);
    this.deps.core.log(line).catch(() => {});
  }
}
