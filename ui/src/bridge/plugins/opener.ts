import { invoke, pluginCommand } from '../core';

// Opens the URL in the system's default handler; the core admits http(s), mailto and tel.
export async function openUrl(url: string): Promise<void> {
  await invoke(pluginCommand('opener', 'open_url'), { url });
}

// Opens a folder in the file manager (the core admits the debug log's folder only).
export async function openPath(path: string): Promise<void> {
  await invoke(pluginCommand('opener', 'open_path'), { path });
}
