import { Channel } from '../channel';
import { invoke, pluginCommand } from '../core';

// What the release manifest says about a newer version; `rid` is the plugin's handle of it.
export interface UpdateRecord {
  rid: number;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string | null;
  rawJson: unknown;
}

export type DownloadEvent =
  | { event: 'Started'; data: { contentLength: number | null } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

const updaterCommand = (command: string) => pluginCommand('updater', command);

// null when no newer version is offered.
export const check = () => invoke<UpdateRecord | null>(updaterCommand('check'));

// Resolves with the handle of the downloaded bytes; `onEvent` sees its progress.
export async function download(rid: number, onEvent: (event: DownloadEvent) => void): Promise<number> {
  // The channel stays open: its last messages may arrive after the answer.
  return invoke<number>(updaterCommand('download'), { onEvent: new Channel<DownloadEvent>(onEvent), rid });
}

export async function install(updateRid: number, bytesRid: number): Promise<void> {
  await invoke(updaterCommand('install'), { updateRid, bytesRid });
}
