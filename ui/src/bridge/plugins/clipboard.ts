import { invoke, pluginCommand } from '../core';

// The desktop clipboard, written through the core (no user gesture needed, unlike the page's own).
export async function writeText(text: string): Promise<void> {
  await invoke(pluginCommand('clipboard-manager', 'write_text'), { text });
}

export const readText = () => invoke<string>(pluginCommand('clipboard-manager', 'read_text'));
