import type { ToviBridge } from '../bridge/core';

type Answer = (args: Record<string, unknown>) => unknown;

export interface Call {
  command: string;
  args: Record<string, unknown>;
}

// A stand-in for the native side in unit tests (plain Node): it records every invoke in order,
// answers from `answers` (a thrown value rejects), keeps event listeners and delivers emitted events.
export class TestBridge implements ToviBridge {
  readonly calls: Call[] = [];
  readonly answers: Record<string, Answer> = {};
  private readonly callbacks = new Map<number, (message: unknown) => void>();
  private readonly listeners = new Map<number, { event: string; handler: number }>();
  private nextId = 1;

  constructor(
    readonly label: string,
    readonly platform = 'linux',
    readonly siteUrl: string | null = null,
  ) {
    this.answers['plugin:event|listen'] = ({ event, handler }) => {
      const id = this.nextId++;
      this.listeners.set(id, { event: event as string, handler: handler as number });
      return id;
    };
    this.answers['plugin:event|unlisten'] = ({ eventId }) => void this.listeners.delete(eventId as number);
    this.answers['plugin:event|emit'] = ({ event, payload }) => void this.emit(event as string, payload);
  }

  async invoke(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
    this.calls.push({ command, args });
    const answer = this.answers[command];
    return answer ? answer(args) : null;
  }

  registerCallback(callback: (message: never) => void): number {
    const id = this.nextId++;
    this.callbacks.set(id, callback as (message: unknown) => void);
    return id;
  }

  unregisterCallback(id: number): void {
    this.callbacks.delete(id);
  }

  deliver(id: number, message: unknown): void {
    this.callbacks.get(id)?.(message);
  }

  // The core (or another window) sends `event` to every listener of this page.
  emit(event: string, payload?: unknown): void {
    for (const [id, listener] of this.listeners)
      if (listener.event === event) this.deliver(listener.handler, { event, id, payload });
  }

  listening(event: string): boolean {
    return [...this.listeners.values()].some((listener) => listener.event === event);
  }

  // The commands, with the message of each debug-log line.
  trace(): string[] {
    return this.calls.map(({ command, args }) =>
      command === 'log_from_frontend' ? `log ${String(args.message)}` : command === 'plugin:event|listen' ? `listen ${String(args.event)}` : command,
    );
  }
}

// Installs the bridge as this process's window.__tovi_bridge; returns its removal.
export function installTestBridge(bridge: TestBridge, extra: Record<string, unknown> = {}): () => void {
  const previous = (globalThis as { window?: unknown }).window;
  (globalThis as { window?: unknown }).window = { __tovi_bridge: bridge, ...extra };
  return () => {
    (globalThis as { window?: unknown }).window = previous;
  };
}

export const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
