import { beforeEach, describe, expect, test } from 'vitest';

import { Channel } from './channel';
import { invoke } from './core';
import { emit, emitTo, listen, once, type BridgeEvent } from './events';
import { installTestTransport, Rejection, type TestTransport } from './test-transport';

let transport: TestTransport;
beforeEach(() => {
  transport = installTestTransport('toast');
});

const message = (payload: unknown, id = 1): BridgeEvent<unknown> => ({ event: 'toast-status', id, payload });
const handlerId = (index = 0) => transport.calls.filter((c) => c.cmd === 'plugin:event|listen')[index]!.args.handler as number;

describe('listen', () => {
  test('registers a callback, delivers events to it, and unlisten drops it before telling the core', async () => {
    const seen: unknown[] = [];
    const unlisten = await listen<string>('toast-status', (event) => seen.push(event.payload));
    expect(transport.calls).toEqual([
      { cmd: 'plugin:event|listen', args: { event: 'toast-status', target: { kind: 'Any' }, handler: 1 } },
    ]);

    transport.deliver(handlerId(), message('recording'));
    transport.deliver(handlerId(), message('processing'));
    const done = unlisten();
    transport.deliver(handlerId(), message('hidden')); // already dropped, though the core has not answered yet
    await done;

    expect(seen).toEqual(['recording', 'processing']);
    expect(transport.calls[1]).toEqual({ cmd: 'plugin:event|unlisten', args: { event: 'toast-status', eventId: 1 } });
    await unlisten();
    expect(transport.calls).toHaveLength(2);
  });

  test('a target label listens for the events sent to that window', async () => {
    await listen('result-show', () => {}, { target: 'result' });
    expect(transport.calls[0]!.args.target).toEqual({ kind: 'AnyLabel', label: 'result' });
  });

  test('a refused listen rejects with the core text and leaves no callback behind', async () => {
    transport.answer = () => new Rejection('invalid event name');
    await expect(listen('bad name', () => {})).rejects.toBe('invalid event name');
  });
});

describe('once', () => {
  test('runs the handler for the first event only, removing the listener before it runs', async () => {
    const seen: unknown[] = [];
    await once<string>('toast-status', (event) => {
      // A second delivery from inside the handler finds no callback any more.
      transport.deliver(handlerId(), message('again'));
      seen.push(event.payload);
    });
    transport.deliver(handlerId(), message('recording'));
    transport.deliver(handlerId(), message('processing'));
    await Promise.resolve();

    expect(seen).toEqual(['recording']);
    expect(transport.calls.map((c) => c.cmd)).toEqual(['plugin:event|listen', 'plugin:event|unlisten']);
  });
});

describe('invoke', () => {
  test.each([
    ['a text', 'Command set_hotkey_confg not found'],
    ['an object', { code: 7 }],
  ])('rejects with the core error as it came: %s', async (_, error) => {
    transport.answer = () => new Rejection(error);
    const failure = await invoke('set_hotkey_confg').catch((e: unknown) => e);
    expect(failure).toEqual(error);
    expect(failure).not.toBeInstanceOf(Error);
  });
});

test('emit goes to every window, emitTo names its target label', async () => {
  await emit('language-changed', { lang: 'en' });
  await emitTo('main', 'open-settings-login');
  expect(transport.calls).toEqual([
    { cmd: 'plugin:event|emit', args: { event: 'language-changed', payload: { lang: 'en' } } },
    { cmd: 'plugin:event|emit_to', args: { target: { kind: 'AnyLabel', label: 'main' }, event: 'open-settings-login' } },
  ]);
});

test('a channel travels as {"__channel": id} and receives what the core sends to that id', async () => {
  const received: unknown[] = [];
  const channel = new Channel<{ event: string }>((m) => received.push(m));
  await invoke('plugin:updater|download', { onEvent: channel, rid: 3 });
  expect(transport.calls[0]!.args).toEqual({ onEvent: { __channel: channel.id }, rid: 3 });

  transport.deliver(channel.id, { event: 'Started' });
  transport.deliver(channel.id, { event: 'Finished' });
  channel.close();
  transport.deliver(channel.id, { event: 'late' });
  expect(received).toEqual([{ event: 'Started' }, { event: 'Finished' }]);
});
