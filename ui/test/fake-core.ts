// The native core as the page tests see it: the real command names and argument checks (from the
// manifest the C++ table prints), the real command authority (from config/), the framework's event
// routing, a few plugins kept in memory, default answers and the answers a test scripts.
import manifest from '../src/bridge/core-commands.json';
import { checkCommandCall, type ManifestCommand } from '../src/bridge/fake-bridge';
import { CLOSE_REQUESTED_EVENT } from '../src/bridge/windows';
import type { CommandAuthority } from './authority';

export const WINDOW_LABELS = ['main', 'toast', 'result', 'login-prompt', 'feature-tip', 'onboarding'] as const;
export type WindowLabel = (typeof WINDOW_LABELS)[number];

export interface Call {
  window: string;
  command: string;
  args: Record<string, unknown>;
  at: number; // the page's clock when it invoked
}

type Envelope = { ok: true; value: unknown } | { ok: false; error: unknown };
export type Answer = unknown | ((args: Record<string, unknown>, call: Call) => unknown);

class Rejected {
  constructor(readonly error: unknown) {}
}

export interface Deferred {
  // Resolves with the call once a page made it.
  called: Promise<Call>;
  resolve(value: unknown): void;
  reject(error: unknown): void;
}

interface Listener {
  window: string;
  event: string;
  target: { kind: 'Any' } | { kind: 'AnyLabel'; label: string };
  handler: number;
  id: number;
}

export type Deliver = (window: string, handler: number, message: unknown) => Promise<void>;

// What an unscripted core command answers.
const defaultAnswers: Record<string, unknown> = {
  check_accessibility_granted: true,
  check_microphone_granted: true,
  request_accessibility_permission: true,
  get_debug_mode: false,
  get_opus_bitrate: 32000,
  get_pending_result: null,
  get_session_log: '',
  get_debug_log_path: '/home/user/.local/share/com.tovi.client/logs/tovi.log',
  get_hotkey_config: { key: 'Right Alt', modifiers: [], display_name: 'Right Alt', is_legacy: true },
  get_trigger_key: 'RightAlt',
  list_audio_input_devices: [{ name: 'Built-in Microphone', is_default: true }],
  list_hotwords: [],
  get_mute_other_audio: false,
  is_recording: false,
  is_hotkey_enabled: true,
};

const appInformation: Record<string, string> = {
  version: '0.1.20',
  name: 'Tovi',
  identifier: 'com.tovi.client',
  framework_version: '2.0.0',
};

const EVENT_NAME = /^[A-Za-z0-9\-/:_]+$/;

export class FakeCore {
  readonly settingsFile: Map<string, unknown>;
  readonly visible = new Map<string, boolean>(WINDOW_LABELS.map((label) => [label, false]));
  readonly windowOperations: { label: string; operation: string }[] = [];
  autostartEnabled = false;
  clipboardText = '';

  private readonly recorded: Call[] = [];
  private readonly failures: { call: Call; error: unknown }[] = [];
  private readonly persistent = new Map<string, Answer>();
  private readonly queued = new Map<string, Answer[]>();
  private readonly waiters: { test: (call: Call) => boolean; resolve: (call: Call) => void }[] = [];
  private readonly listeners: Listener[] = [];
  private nextListenerId = 1;
  private readonly files = new Map<string, Map<string, unknown>>();
  private readonly storeRids = new Map<number, string>();
  private nextRid = 1;
  private readonly commands = manifest as ManifestCommand[];

  constructor(
    private readonly authority: CommandAuthority,
    private readonly deliverTo: Deliver,
  ) {
    this.settingsFile = this.file('settings.json');
  }

  // --- what a test scripts

  // Every later call of `command` answers this (a function gets the arguments).
  answer(command: string, answer: Answer): void {
    this.persistent.set(command, answer);
  }

  // The next call only; queued answers come before the persistent one.
  answerOnce(command: string, answer: Answer): void {
    this.queued.set(command, [...(this.queued.get(command) ?? []), answer]);
  }

  reject(command: string, error: unknown): void {
    this.answer(command, new Rejected(error));
  }

  rejectOnce(command: string, error: unknown): void {
    this.answerOnce(command, new Rejected(error));
  }

  // The next call stays unanswered until the test resolves or rejects it.
  defer(command: string): Deferred {
    let settle!: (outcome: unknown) => void;
    const outcome = new Promise<unknown>((resolve) => (settle = resolve));
    const called = this.waitForCall(command);
    this.answerOnce(command, () => outcome);
    return {
      called,
      resolve: (value) => settle(value),
      reject: (error) => settle(new Rejected(error)),
    };
  }

  // --- what a test reads

  calls(command?: string, window?: string): Call[] {
    return this.recorded.filter((c) => (!command || c.command === command) && (!window || c.window === window));
  }

  // The lines pages sent to the debug log, without the "[Frontend] " the core puts before them.
  logLines(window?: string): string[] {
    return this.calls('log_from_frontend', window).map((c) => c.args.message as string);
  }

  waitForCall(command: string, test: (call: Call) => boolean = () => true, timeoutMs = 10_000): Promise<Call> {
    const matches = (call: Call) => call.command === command && test(call);
    const done = this.recorded.find(matches);
    if (done) return Promise.resolve(done);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no call of ${command} came within ${timeoutMs} ms`)), timeoutMs);
      this.waiters.push({ test: matches, resolve: (call) => (clearTimeout(timer), resolve(call)) });
    });
  }

  waitForLog(line: string, timeoutMs?: number): Promise<Call> {
    return this.waitForCall('log_from_frontend', (c) => c.args.message === line, timeoutMs);
  }

  // Calls the core refused as unknown, ill-formed or not allowed: a page test fails on them unless
  // it takes them itself.
  takeFailures(): { call: Call; error: unknown }[] {
    return this.failures.splice(0);
  }

  // --- events from the core

  emit(event: string, payload: unknown = null): Promise<void> {
    return this.deliver(event, undefined, payload);
  }

  emitTo(label: string, event: string, payload: unknown = null): Promise<void> {
    return this.deliver(event, label, payload);
  }

  // A plugin streams `message` to the channel the page passed in the call's `argument`
  // ({"__channel": id}), as a download reports its progress.
  sendOnChannel(call: Call, argument: string, message: unknown): Promise<void> {
    const channel = (call.args[argument] as { __channel?: unknown } | null | undefined)?.__channel;
    if (typeof channel !== 'number') throw new Error(`${call.command} got no channel in ${argument}`);
    return this.deliverTo(call.window, channel, message);
  }

  // The window's close button or Alt+F4: a page that listens for the request gets it and decides;
  // without a listener the window closes (hidden here). Answers whether a page got it.
  async requestClose(label: string): Promise<boolean> {
    const event = CLOSE_REQUESTED_EVENT;
    const inWindow = this.reaching(event, label).filter((l) => l.window === label);
    await Promise.all(inWindow.map((l) => this.deliverTo(l.window, l.handler, { event, id: l.id, payload: null })));
    if (inWindow.length === 0) this.visible.set(label, false);
    return inWindow.length > 0;
  }

  listenerCount(event: string, window?: string): number {
    return this.listeners.filter((l) => l.event === event && (!window || l.window === window)).length;
  }

  // A page (re)loads: its listeners and store handles are gone.
  pageLoading(window: string): void {
    for (let i = this.listeners.length - 1; i >= 0; --i) if (this.listeners[i]!.window === window) this.listeners.splice(i, 1);
  }

  // --- the page side's invoke

  async handle(window: string, command: string, args: unknown, at: number): Promise<Envelope> {
    const argsObject = (args !== null && typeof args === 'object' ? args : {}) as Record<string, unknown>;
    const call: Call = { window, command, args: argsObject, at };
    this.recorded.push(call);
    for (const waiter of this.waiters.splice(0)) {
      if (waiter.test(call)) waiter.resolve(call);
      else this.waiters.push(waiter);
    }
    const envelope = await this.answerCall(call);
    if (!envelope.ok && this.isRefusal(envelope.error)) this.failures.push({ call, error: envelope.error });
    return envelope;
  }

  private isRefusal(error: unknown): boolean {
    return typeof error === 'string' && /not found$|^invalid args |is not allowed in window/.test(error);
  }

  private async answerCall(call: Call): Promise<Envelope> {
    try {
      if (!call.command.startsWith('plugin:')) {
        const error = checkCommandCall(this.commands, call.command, call.args);
        if (error) return { ok: false, error };
        return this.settle(await this.scripted(call, () => this.coreDefault(call)));
      }
      const bar = call.command.indexOf('|');
      if (bar < 0) return { ok: false, error: `command ${call.command} not found` };
      const refusal = this.authority.check(call.command, call.window, call.args);
      if (refusal) return { ok: false, error: refusal };
      const plugin = call.command.slice('plugin:'.length, bar);
      const name = call.command.slice(bar + 1);
      return this.settle(await this.scripted(call, () => this.plugin(plugin, name, call)));
    } catch (failure) {
      return { ok: false, error: failure instanceof Rejected ? failure.error : String(failure) };
    }
  }

  private settle(value: unknown): Envelope {
    return value instanceof Rejected ? { ok: false, error: value.error } : { ok: true, value: value ?? null };
  }

  private async scripted(call: Call, fallback: () => unknown): Promise<unknown> {
    const queue = this.queued.get(call.command);
    const answer = queue?.length ? queue.shift() : this.persistent.has(call.command) ? this.persistent.get(call.command) : undefined;
    if (answer === undefined) return fallback();
    return typeof answer === 'function' ? await (answer as (a: Record<string, unknown>, c: Call) => unknown)(call.args, call) : answer;
  }

  private coreDefault(call: Call): unknown {
    if (call.command === 'hide_toast_window') {
      this.visible.set('toast', false);
      void this.emit('toast-status', 'hidden');
    }
    if (call.command === 'show_main_window') this.visible.set('main', true);
    return defaultAnswers[call.command] ?? null;
  }

  private plugin(plugin: string, name: string, call: Call): unknown {
    switch (plugin) {
      case 'event':
        return this.eventPlugin(name, call);
      case 'window':
        return this.windowPlugin(name, call);
      case 'store':
        return this.storePlugin(name, call);
      case 'app':
        return appInformation[name] ?? null;
      case 'autostart':
        if (name === 'enable' || name === 'disable') this.autostartEnabled = name === 'enable';
        return name === 'is_enabled' ? this.autostartEnabled : null;
      case 'clipboard-manager':
        if (name === 'write_text') this.clipboardText = String(call.args.text);
        return name === 'read_text' ? this.clipboardText : null;
      default:
        return null;
    }
  }

  // The framework's own rules: names, targets, who may remove a listener.
  private eventPlugin(name: string, call: Call): unknown {
    const { event } = call.args;
    if (typeof event !== 'string' || !EVENT_NAME.test(event)) throw new Rejected('invalid event name');
    const target = (): Listener['target'] => {
      const value = call.args.target as Listener['target'] | null | undefined;
      if (value === null || value === undefined) return { kind: 'Any' };
      if (value.kind === 'Any') return { kind: 'Any' };
      if (value.kind === 'AnyLabel' && typeof value.label === 'string') return { kind: 'AnyLabel', label: value.label };
      throw new Rejected('invalid event target');
    };
    switch (name) {
      case 'listen': {
        const handler = call.args.handler;
        if (typeof handler !== 'number' || !Number.isInteger(handler) || handler < 0) throw new Rejected('invalid handler');
        const id = this.nextListenerId++;
        this.listeners.push({ window: call.window, event, target: target(), handler, id });
        return id;
      }
      case 'unlisten': {
        const eventId = call.args.eventId;
        if (typeof eventId !== 'number' || eventId < 0) throw new Rejected('invalid event id');
        const index = this.listeners.findIndex((l) => l.id === eventId && l.event === event && l.window === call.window);
        if (index >= 0) this.listeners.splice(index, 1);
        return null;
      }
      case 'emit':
        void this.deliver(event, undefined, call.args.payload ?? null);
        return null;
      case 'emit_to': {
        const to = target();
        void this.deliver(event, to.kind === 'Any' ? undefined : to.label, call.args.payload ?? null);
        return null;
      }
      default:
        throw new Rejected(`command ${name} not found`);
    }
  }

  // To everyone, or to label L: Any-listeners in L and AnyLabel-L listeners anywhere.
  private reaching(event: string, to: string | undefined): Listener[] {
    return this.listeners.filter(
      (l) =>
        l.event === event &&
        (to === undefined || (l.target.kind === 'Any' && l.window === to) || (l.target.kind === 'AnyLabel' && l.target.label === to)),
    );
  }

  private async deliver(event: string, to: string | undefined, payload: unknown): Promise<void> {
    const reached = this.reaching(event, to);
    await Promise.all(reached.map((l) => this.deliverTo(l.window, l.handler, { event, id: l.id, payload })));
  }

  private windowPlugin(name: string, call: Call): unknown {
    if (name === 'get_all_windows') return [...this.visible.keys()];
    const label = call.args.label;
    if (typeof label !== 'string' || !this.visible.has(label)) throw new Rejected(`window "${String(label)}" not found`);
    this.windowOperations.push({ label, operation: name });
    if (name === 'is_visible') return this.visible.get(label);
    if (name === 'show' || name === 'unminimize') this.visible.set(label, true);
    if (name === 'hide' || name === 'close') this.visible.set(label, false);
    return null;
  }

  private file(path: string): Map<string, unknown> {
    let file = this.files.get(path);
    if (!file) this.files.set(path, (file = new Map()));
    return file;
  }

  private storePlugin(name: string, call: Call): unknown {
    if (name === 'load') {
      const rid = this.nextRid++;
      this.storeRids.set(rid, String(call.args.path));
      return rid;
    }
    const path = this.storeRids.get(call.args.rid as number);
    if (path === undefined) throw new Rejected('resource id not found');
    const file = this.file(path);
    const key = String(call.args.key);
    switch (name) {
      case 'get':
        return file.has(key) ? [file.get(key), true] : [null, false];
      case 'set':
        file.set(key, call.args.value ?? null);
        return null;
      case 'delete':
        return file.delete(key);
      case 'clear':
        file.clear();
        return null;
      case 'keys':
        return [...file.keys()];
      default:
        return null; // save, reload: the map is the file
    }
  }
}
