import { Rejection, installTestTransport, type RecordedInvoke } from '../bridge/test-transport';

type Answer = (args: Record<string, unknown>) => unknown;

// For unit tests of the shell: the bridge's test transport with answers by command (a thrown value
// rejects), the page's event listeners, and events sent to them as the core sends them.
export class TestCore {
  readonly answers: Record<string, Answer> = {};
  readonly calls: RecordedInvoke[];
  private readonly listeners = new Map<number, { event: string; handler: number }>();
  private nextEventId = 1;
  private readonly deliver: (id: number, message: unknown) => void;

  constructor(label: string) {
    const transport = installTestTransport(label);
    this.calls = transport.calls;
    this.deliver = transport.deliver;
    this.answers['plugin:event|listen'] = ({ event, handler }) => {
      const id = this.nextEventId++;
      this.listeners.set(id, { event: event as string, handler: handler as number });
      return id;
    };
    this.answers['plugin:event|unlisten'] = ({ eventId }) => void this.listeners.delete(eventId as number);
    this.answers['plugin:event|emit'] = ({ event, payload }) => void this.emit(event as string, payload);
    transport.answer = ({ cmd, args }) => {
      try {
        return this.answers[cmd]?.(args) ?? null;
      } catch (error) {
        return new Rejection(error);
      }
    };
  }

  // The core (or another window) sends `event` to this page's listeners.
  emit(event: string, payload?: unknown): void {
    for (const [id, listener] of this.listeners)
      if (listener.event === event) this.deliver(listener.handler, { event, id, payload });
  }

  // A plugin streams `message` to the channel a page passed as a command argument ({"__channel": id}).
  sendOnChannel(channel: unknown, message: unknown): void {
    this.deliver((channel as { __channel: number }).__channel, message);
  }

  listening(event: string): boolean {
    return [...this.listeners.values()].some((listener) => listener.event === event);
  }

  // The calls in order: a debug-log line as its message, a listen as its event.
  trace(): string[] {
    return this.calls.map(({ cmd, args }) => {
      if (cmd === 'log_from_frontend') return `log ${String(args.message)}`;
      if (cmd === 'plugin:event|listen') return `listen ${String(args.event)}`;
      return cmd;
    });
  }
}

// Lets answered invokes and the code waiting on them run.
export const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
