import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { beforeEach, expect, test } from 'vitest';

import { installTestTransport, type TestTransport } from '../test-transport';
import { getCurrentWindow, getAllWindows, windowByLabel } from '../windows';
import * as app from './app';
import * as autostart from './autostart';
import * as clipboard from './clipboard';
import * as dialog from './dialog';
import * as opener from './opener';
import * as process from './process';
import { KeyValueStore, loadStore } from './store';
import * as updater from './updater';

// The framework's catalogue: every plugin command that exists, by plugin key.
const catalogue = JSON.parse(readFileSync(fileURLToPath(new URL('../../../../config/permissions.json', import.meta.url)), 'utf8')) as Record<
  string,
  { commands: string[] }
>;

function inCatalogue(wireName: string): boolean {
  const [, plugin, command] = /^plugin:([^|]+)\|(.+)$/.exec(wireName) ?? [];
  const manifest = catalogue[plugin!] ?? catalogue[`core:${plugin}`];
  return manifest?.commands.includes(command!) ?? false;
}

let transport: TestTransport;
beforeEach(() => {
  transport = installTestTransport('main');
  transport.answer = ({ cmd }) => (cmd === 'plugin:store|get' ? ['x', true] : cmd === 'plugin:window|get_all_windows' ? ['main'] : null);
});

const store = new KeyValueStore(1);
const main = windowByLabel('main');
const calls: [string, () => Promise<unknown>, Record<string, unknown>][] = [
  ['app version', () => app.getVersion(), {}],
  ['app name', () => app.getName(), {}],
  ['app identifier', () => app.getIdentifier(), {}],
  ['framework version', () => app.getFrameworkVersion(), {}],
  ['autostart', () => autostart.isEnabled(), {}],
  ['autostart on', () => autostart.enable(), {}],
  ['autostart off', () => autostart.disable(), {}],
  ['clipboard write', () => clipboard.writeText('hi'), { text: 'hi' }],
  ['clipboard read', () => clipboard.readText(), {}],
  ['message', () => dialog.message('Done', { title: 'Tovi', kind: 'info' }), { message: 'Done', title: 'Tovi', kind: 'info' }],
  ['ask', () => dialog.ask('Restart?', { title: 'Update', yesButtonLabel: 'Yes', noButtonLabel: 'Later' }), { message: 'Restart?', title: 'Update', yesButtonLabel: 'Yes', noButtonLabel: 'Later' }],
  ['save dialog', () => dialog.save({ defaultPath: 'hotwords.txt' }), { options: { defaultPath: 'hotwords.txt' } }],
  ['open dialog', () => dialog.open({ multiple: false }), { options: { multiple: false } }],
  ['open url', () => opener.openUrl('https://example.com'), { url: 'https://example.com' }],
  ['open path', () => opener.openPath('/tmp/logs'), { path: '/tmp/logs' }],
  ['restart', () => process.relaunch(), {}],
  ['update check', () => updater.check(), {}],
  ['update install', () => updater.install(1, 2), { updateRid: 1, bytesRid: 2 }],
  ['store load', () => loadStore('settings.json'), { path: 'settings.json' }],
  ['store get', () => store.get('auth_sid'), { rid: 1, key: 'auth_sid' }],
  ['store set', () => store.set('onboarding_completed', true), { rid: 1, key: 'onboarding_completed', value: true }],
  ['store delete', () => store.delete('auth_sid'), { rid: 1, key: 'auth_sid' }],
  ['store keys', () => store.keys(), { rid: 1 }],
  ['store clear', () => store.clear(), { rid: 1 }],
  ['store save', () => store.save(), { rid: 1 }],
  ['all windows', () => getAllWindows(), {}],
  ['show', () => main.show(), { label: 'main' }],
  ['hide', () => main.hide(), { label: 'main' }],
  ['center', () => main.center(), { label: 'main' }],
  ['focus', () => main.setFocus(), { label: 'main' }],
  ['visible', () => main.isVisible(), { label: 'main' }],
  ['close', () => main.close(), { label: 'main' }],
  ['minimize', () => main.minimize(), { label: 'main' }],
  ['maximize', () => main.maximize(), { label: 'main' }],
  ['toggle maximize', () => main.toggleMaximize(), { label: 'main' }],
  ['unminimize', () => main.unminimize(), { label: 'main' }],
  ['drag', () => getCurrentWindow().startDragging(), { label: 'main' }],
];

test.each(calls)('%s calls a command of the catalogue with its arguments', async (_, call, args) => {
  await call();
  const [sent] = transport.calls;
  expect(inCatalogue(sent!.cmd)).toBe(true);
  expect(JSON.parse(JSON.stringify(sent!.args))).toEqual(args);
});

test('a download sends its progress channel and answers with the bytes handle', async () => {
  transport.answer = () => 9;
  const events: updater.DownloadEvent[] = [];
  expect(await updater.download(4, (event) => events.push(event))).toBe(9);
  const [sent] = transport.calls;
  expect(inCatalogue(sent!.cmd)).toBe(true);
  const { __channel: id } = sent!.args.onEvent as { __channel: number };
  expect(sent!.args).toEqual({ onEvent: { __channel: id }, rid: 4 });
  transport.deliver(id, { event: 'Finished' });
  expect(events).toEqual([{ event: 'Finished' }]);
});

test('a missing store key reads as undefined', async () => {
  transport.answer = () => [null, false];
  expect(await store.get('auth_sid')).toBeUndefined();
});
