// The test stand-in for the native side: the page-side bridge object the page tests inject before a
// page loads, and the core's argument checking with the texts the real core answers. The rest of the
// fake core (events, plugins, answers) runs in Node: ui/test/fake-core.ts.

export interface ManifestArg {
  key: string;
  type: 'string' | 'boolean' | 'number' | 'i32' | 'u32' | 'u64' | 'string[]';
  optional: boolean;
}

export interface ManifestCommand {
  name: string;
  args: ManifestArg[];
}

// What the page side sends the fake core for one invoke; the answer is a JSON envelope like the
// real one: {"ok": true, "value": ...} or {"ok": false, "error": ...}.
export interface FakeInvokeMessage {
  cmd: string;
  args: unknown;
  at: number; // the page's clock when it invoked
}

export const FAKE_CORE_BINDING = '__toviFakeCore';

// Installs window.__tovi_bridge as the native side does; invokes go to the exposed binding.
// Serialized into the page, so it must not reach anything outside its own body.
export function installFakeBridge(metadata: { label: string; platform: string; binding: string }): void {
  const callbacks = new Map<number, (message: unknown) => void>();
  let nextCallback = 1;
  const host = window as unknown as Record<string, (message: string) => Promise<string>>;
  const bridge = {
    label: metadata.label,
    platform: metadata.platform,
    invoke(cmd: string, args: unknown = {}) {
      const send = host[metadata.binding];
      if (!send) return Promise.reject('the fake core is not connected');
      return send(JSON.stringify({ cmd, args, at: Date.now() })).then((reply) => {
        const envelope = JSON.parse(reply) as { ok: boolean; value?: unknown; error?: unknown };
        if (envelope.ok) return envelope.value;
        throw envelope.error;
      });
    },
    registerCallback(fn: (message: unknown) => void, once = false) {
      const id = nextCallback++;
      callbacks.set(id, (message) => {
        if (once) callbacks.delete(id);
        fn(message);
      });
      return id;
    },
    unregisterCallback(id: number) {
      callbacks.delete(id);
    },
    deliver(id: number, message: unknown) {
      const callback = callbacks.get(id);
      if (callback) callback(message);
    },
  };
  Object.defineProperty(window, '__tovi_bridge', { value: Object.freeze(bridge), writable: false, configurable: false });
}

export function fakeBridgeScript(label: string, platform = 'linux'): string {
  const metadata = { label, platform, binding: FAKE_CORE_BINDING };
  return `(${installFakeBridge.toString()})(${JSON.stringify(metadata)});`;
}

// How the core describes a JSON value it did not expect.
export function describeJsonValue(value: unknown): string {
  if (value === null || value === undefined) return 'null';
  if (typeof value === 'boolean') return `boolean \`${value}\``;
  if (typeof value === 'number') return isJsonInteger(value) ? `integer \`${value}\`` : `floating point \`${value}\``;
  if (typeof value === 'string') return `string ${JSON.stringify(value)}`;
  if (Array.isArray(value)) return 'sequence';
  return 'map';
}

// JSON.stringify writes these without fraction or exponent, so the core reads them as integers.
function isJsonInteger(value: number): boolean {
  return Number.isInteger(value) && Math.abs(value) < 1e21;
}

const integerRange: Record<string, [number, number]> = {
  i32: [-(2 ** 31), 2 ** 31 - 1],
  u32: [0, 2 ** 32 - 1],
  u64: [0, 2 ** 64 - 1],
};

// The reason a value does not read as `type`, or null when it does.
function readError(value: unknown, type: ManifestArg['type']): string | null {
  const invalidType = (expected: string) => `invalid type: ${describeJsonValue(value)}, expected ${expected}`;
  switch (type) {
    case 'string':
      return typeof value === 'string' ? null : invalidType('a string');
    case 'boolean':
      return typeof value === 'boolean' ? null : invalidType('a boolean');
    case 'number':
      return typeof value === 'number' ? null : invalidType('f64');
    case 'string[]': {
      if (!Array.isArray(value)) return invalidType('a sequence');
      for (const element of value) {
        const error = readError(element, 'string');
        if (error) return error;
      }
      return null;
    }
    default: {
      if (typeof value !== 'number' || !isJsonInteger(value)) return invalidType(type);
      const [low, high] = integerRange[type]!;
      return value >= low && value <= high ? null : `invalid value: integer \`${value}\`, expected ${type}`;
    }
  }
}

// The core's answer to a call of one of its own commands with these arguments: null when the call
// reaches the command, else the error text, reading the arguments in declaration order.
export function checkCommandCall(manifest: readonly ManifestCommand[], command: string, args: unknown): string | null {
  const entry = manifest.find((candidate) => candidate.name === command);
  if (!entry) return `Command ${command} not found`;
  const object = args !== null && typeof args === 'object' && !Array.isArray(args) ? (args as Record<string, unknown>) : {};
  for (const arg of entry.args) {
    const invalid = (reason: string) => `invalid args \`${arg.key}\` for command \`${command}\`: ${reason}`;
    const present = Object.prototype.hasOwnProperty.call(object, arg.key);
    const value = object[arg.key];
    if (value === null || value === undefined) {
      if (arg.optional) continue;
      if (!present || value === undefined) return invalid(`command ${command} missing required key ${arg.key}`);
    }
    const error = readError(value, arg.type);
    if (error) return invalid(error);
  }
  return null;
}
