// For unit tests: the real-shaped bridge object on a bare `window`, with a scripted core behind it.
import { FAKE_CORE_BINDING, installFakeBridge, type FakeInvokeMessage } from './fake-bridge';

export interface RecordedInvoke {
  cmd: string;
  args: Record<string, unknown>;
}

export type ScriptedCore = (call: RecordedInvoke) => unknown;

export class Rejection {
  constructor(readonly error: unknown) {}
}

export interface TestTransport {
  calls: RecordedInvoke[];
  // Calls the page's callback as the native side does.
  deliver(id: number, message: unknown): void;
  answer: ScriptedCore;
}

// Every invoke is recorded, then answered by `answer` (a Rejection rejects); the default answers
// "plugin:event|listen" with growing event ids and everything else with null.
export function installTestTransport(label = 'main'): TestTransport {
  let nextEventId = 1;
  const transport: TestTransport = {
    calls: [],
    deliver: (id, message) => window.__tovi_bridge!.deliver(id, message),
    answer: ({ cmd }) => (cmd === 'plugin:event|listen' ? nextEventId++ : null),
  };
  const fakeWindow: Record<string, unknown> = {
    [FAKE_CORE_BINDING]: async (text: string) => {
      const { cmd, args } = JSON.parse(text) as FakeInvokeMessage;
      const call = { cmd, args: args as Record<string, unknown> };
      transport.calls.push(call);
      const result = await transport.answer(call);
      return JSON.stringify(result instanceof Rejection ? { ok: false, error: result.error } : { ok: true, value: result });
    },
  };
  (globalThis as Record<string, unknown>).window = fakeWindow;
  installFakeBridge({ label, platform: 'linux', binding: FAKE_CORE_BINDING });
  return transport;
}
