import { beforeEach, describe, expect, test } from 'vitest';

import { CommandAuthority, urlMatches } from './authority';
import { FakeCore } from './fake-core';

const authority = CommandAuthority.fromConfig();
let delivered: string[];
let core: FakeCore;
beforeEach(() => {
  delivered = [];
  core = new FakeCore(authority, async (window, handler, message) => {
    delivered.push(`${window}#${handler}:${JSON.stringify((message as { payload: unknown }).payload)}`);
  });
});

const call = (window: string, command: string, args: Record<string, unknown> = {}) => core.handle(window, command, args, 0);
const listen = (window: string, event: string, handler: number, label?: string) =>
  call(window, 'plugin:event|listen', { event, handler, target: label ? { kind: 'AnyLabel', label } : { kind: 'Any' } });

describe('events follow the framework rule', () => {
  beforeEach(async () => {
    await listen('main', 'e', 1);
    await listen('toast', 'e', 2);
    await listen('result', 'e', 3, 'toast'); // listens for what is sent to the toast
  });

  test('an emit reaches every listener, the sender included', async () => {
    await call('main', 'plugin:event|emit', { event: 'e', payload: 1 });
    await Promise.resolve();
    expect(delivered.sort()).toEqual(['main#1:1', 'result#3:1', 'toast#2:1']);
  });

  test('emit_to(L) reaches Any-listeners in L and listeners for L anywhere', async () => {
    await call('main', 'plugin:event|emit_to', { event: 'e', target: { kind: 'AnyLabel', label: 'toast' }, payload: 2 });
    await core.emitTo('main', 'e', 3);
    expect(delivered.sort()).toEqual(['main#1:3', 'result#3:2', 'toast#2:2']);
  });

  test('only the window that listened can remove its listener; a reload removes them all', async () => {
    await call('toast', 'plugin:event|unlisten', { event: 'e', eventId: 1 });
    expect(core.listenerCount('e', 'main')).toBe(1);
    await call('main', 'plugin:event|unlisten', { event: 'e', eventId: 1 });
    expect(core.listenerCount('e', 'main')).toBe(0);
    core.pageLoading('result');
    expect(core.listenerCount('e')).toBe(1);
  });

  test('a close request reaches only a listener in that window; without one the window closes', async () => {
    await listen('result', 'tovi://close-requested', 4, 'result');
    await listen('main', 'tovi://close-requested', 5, 'result');
    core.visible.set('result', true);
    expect(await core.requestClose('result')).toBe(true);
    expect(delivered).toEqual(['result#4:null']);
    expect(core.visible.get('result')).toBe(true);
    expect(await core.requestClose('toast')).toBe(false);
    expect(core.visible.get('toast')).toBe(false);
  });

  test.each([
    [{ event: 'bad name!', handler: 1 }, 'invalid event name'],
    [{ event: 'e', handler: 'x' }, 'invalid handler'],
    [{ event: 'e', handler: 1, target: { kind: 'Window' } }, 'invalid event target'],
  ])('a bad listen %j is refused', async (args, error) => {
    expect(await call('main', 'plugin:event|listen', args)).toEqual({ ok: false, error });
  });
});

describe('answers', () => {
  test('queued answers come first, then the persistent one, then the default', async () => {
    core.answer('get_debug_mode', true);
    core.answerOnce('get_debug_mode', (args: Record<string, unknown>) => Object.keys(args).length);
    core.rejectOnce('get_debug_mode', 'poisoned lock: another task failed inside');
    expect(await call('main', 'get_debug_mode')).toEqual({ ok: true, value: 0 });
    expect(await call('main', 'get_debug_mode')).toEqual({ ok: false, error: 'poisoned lock: another task failed inside' });
    expect(await call('main', 'get_debug_mode')).toEqual({ ok: true, value: true });
    expect(await call('main', 'get_opus_bitrate')).toEqual({ ok: true, value: 32000 });
  });

  test('a deferred answer waits for the test', async () => {
    const deferred = core.defer('get_auth_ticket');
    const answered = call('main', 'get_auth_ticket', { apiUrl: 'https://api' });
    expect((await deferred.called).args).toEqual({ apiUrl: 'https://api' });
    deferred.reject('HTTP request failed: timeout');
    expect(await answered).toEqual({ ok: false, error: 'HTTP request failed: timeout' });
  });

  test('a refused call is answered and kept for the test to look at', async () => {
    expect(await call('main', 'no_such_command')).toEqual({ ok: false, error: 'Command no_such_command not found' });
    expect(core.takeFailures()).toHaveLength(1);
    expect(core.takeFailures()).toHaveLength(0);
  });
});

describe('plugins', () => {
  test('settings.json is one map for every window', async () => {
    const rid = (await call('onboarding', 'plugin:store|load', { path: 'settings.json' })) as { value: number };
    await call('onboarding', 'plugin:store|set', { rid: rid.value, key: 'onboarding_completed', value: true });
    const other = (await call('main', 'plugin:store|load', { path: 'settings.json' })) as { value: number };
    expect(await call('main', 'plugin:store|get', { rid: other.value, key: 'onboarding_completed' })).toEqual({ ok: true, value: [true, true] });
    expect(await call('main', 'plugin:store|get', { rid: other.value, key: 'auth_sid' })).toEqual({ ok: true, value: [null, false] });
    expect(core.settingsFile.get('onboarding_completed')).toBe(true);
  });

  test.each([
    ['main', 'plugin:autostart|enable', {}, true],
    ['result', 'plugin:autostart|enable', {}, false],
    ['toast', 'plugin:window|hide', { label: 'toast' }, true],
    ['main', 'plugin:window|unminimize', { label: 'main' }, true],
    ['onboarding', 'plugin:window|unminimize', { label: 'main' }, false],
    ['result', 'plugin:clipboard-manager|write_text', { text: 'x' }, true],
    ['result', 'plugin:clipboard-manager|read_image', {}, false],
    ['main', 'plugin:opener|open_url', { url: 'mailto:help@example.com' }, true],
    ['main', 'plugin:opener|open_url', { url: 'file:///etc/passwd' }, false],
    ['main', 'plugin:window|set_size', { label: 'main' }, false],
  ])('%s calling %s %j is admitted: %s', async (window, command, args, admitted) => {
    const answer = await call(window, command, args);
    expect(answer.ok).toBe(admitted);
    if (!admitted) expect(answer).toEqual({ ok: false, error: `${command} is not allowed in window "${window}"` });
    core.takeFailures();
  });
});

test.each([
  ['https://*:*/*', 'https://a.b/c', true],
  ['https://*:*/*', 'https://a.b:8443/c?x=1', true],
  ['http://*', 'http://a.b/c?d', true],
  ['http://localhost:*/*', 'http://localhost:5173/api', true],
  ['http://localhost:*/*', 'http://localhost.evil.com/api', false],
  ['https://*.tovi.invalid/*', 'https://api.tovi.invalid/x', true],
  ['https://*.tovi.invalid/*', 'https://api.tovi.invalid:444/x', false],
  ['mailto:*', 'mailto:help@example.com', true],
  ['https://*', 'file:///etc/passwd', false],
  ['https://*', 'javascript:alert(1)', false],
])('the URL pattern %s admits %s: %s', (pattern, url, admitted) => {
  expect(urlMatches(pattern, url)).toBe(admitted);
});
