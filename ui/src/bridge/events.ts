import { bridge, invoke, pluginCommand } from './core';

export interface BridgeEvent<T> {
  event: string;
  id: number;
  payload: T;
}

export type EventHandler<T> = (event: BridgeEvent<T>) => void;
export type UnlistenFn = () => Promise<void>;

export interface ListenOptions {
  // Listen only for events sent to this window label (emit_to); every window's events by default.
  target?: string;
}

type WireTarget = { kind: 'Any' } | { kind: 'AnyLabel'; label: string };

function wireTarget(label: string | undefined): WireTarget {
  return label === undefined ? { kind: 'Any' } : { kind: 'AnyLabel', label };
}

async function register<T>(event: string, handler: EventHandler<T>, options: ListenOptions, once: boolean) {
  const transport = bridge();
  let eventId: number | undefined;
  let removed = false;
  const unlisten: UnlistenFn = async () => {
    if (removed) return;
    removed = true;
    transport.unregisterCallback(callbackId);
    if (eventId !== undefined) await invoke(pluginCommand('event', 'unlisten'), { event, eventId });
  };
  const callbackId = transport.registerCallback((message: BridgeEvent<T>) => {
    if (removed) return;
    if (once) void unlisten().catch(() => {});
    handler(message);
  }, once);
  try {
    eventId = await invoke<number>(pluginCommand('event', 'listen'), {
      event,
      target: wireTarget(options.target),
      handler: callbackId,
    });
  } catch (error) {
    transport.unregisterCallback(callbackId);
    throw error;
  }
  // An unlisten that came before the core answered still has to reach the core.
  if (removed) await invoke(pluginCommand('event', 'unlisten'), { event, eventId });
  return unlisten;
}

// Calls `handler` for every `event` until the returned function is called: that drops the callback at
// once and then asks the core to forget the listener.
export function listen<T = unknown>(event: string, handler: EventHandler<T>, options: ListenOptions = {}) {
  return register(event, handler, options, false);
}

// Like listen, for the first event only: the listener is removed before the handler runs.
export function once<T = unknown>(event: string, handler: EventHandler<T>, options: ListenOptions = {}) {
  return register(event, handler, options, true);
}

// To every window, this one included.
export async function emit(event: string, payload?: unknown): Promise<void> {
  await invoke(pluginCommand('event', 'emit'), { event, payload });
}

// To the listeners in window `label` and to those anywhere that listen for that label.
export async function emitTo(label: string, event: string, payload?: unknown): Promise<void> {
  await invoke(pluginCommand('event', 'emit_to'), { target: wireTarget(label), event, payload });
}
