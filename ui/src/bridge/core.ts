// The one place that reaches the native side's script object. Everything else in the web UI goes
// through the typed wrappers of this folder.

export interface BridgeMessage {
  event: string;
  id: number;
  payload: unknown;
}

// What the native side installs as window.__tovi_bridge before the page's own scripts run.
export interface ToviBridge {
  readonly label: string;
  readonly platform: string;
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  registerCallback(callback: (message: never) => void, once?: boolean): number;
  unregisterCallback(id: number): void;
  deliver(id: number, message: unknown): void;
}

declare global {
  interface Window {
    __tovi_bridge?: ToviBridge;
  }
}

export function bridge(): ToviBridge {
  const found = globalThis.window?.__tovi_bridge;
  if (!found) throw new Error('window.__tovi_bridge is missing: the page runs outside Tovi');
  return found;
}

export type InvokeArgs = Record<string, unknown>;

// Resolves with the command's answer; rejects with the core's error exactly as it came (a text for
// the core's own commands), never wrapped in an Error of ours.
export function invoke<T = unknown>(command: string, args: InvokeArgs = {}): Promise<T> {
  return bridge().invoke(command, args) as Promise<T>;
}

// This window's label: "main", "toast", "result", "login-prompt", "feature-tip" or "onboarding".
export function currentLabel(): string {
  return bridge().label;
}

export function isMainWindow(): boolean {
  return currentLabel() === 'main';
}

// The operating system as the native side names it ("linux" here).
export function platform(): string {
  return bridge().platform;
}

// A framework or plugin command's wire name.
export function pluginCommand(plugin: string, command: string): string {
  return `plugin:${plugin}|${command}`;
}
