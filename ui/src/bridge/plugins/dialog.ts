import { invoke, pluginCommand } from '../core';

export type DialogKind = 'info' | 'warning' | 'error';

export interface MessageOptions {
  title?: string;
  kind?: DialogKind;
}

export interface AskOptions extends MessageOptions {
  yesButtonLabel?: string;
  noButtonLabel?: string;
}

export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface SaveOptions {
  defaultPath?: string;
  filters?: FileFilter[];
  title?: string;
}

export interface OpenOptions extends SaveOptions {
  multiple?: boolean;
  directory?: boolean;
}

const dialogCommand = (command: string) => pluginCommand('dialog', command);

export async function message(text: string, options: MessageOptions = {}): Promise<void> {
  await invoke(dialogCommand('message'), { message: text, title: options.title, kind: options.kind });
}

// true for yes.
export function ask(text: string, options: AskOptions = {}): Promise<boolean> {
  return invoke<boolean>(dialogCommand('ask'), {
    message: text,
    title: options.title,
    kind: options.kind,
    yesButtonLabel: options.yesButtonLabel,
    noButtonLabel: options.noButtonLabel,
  });
}

// The chosen path, or null when the user cancelled.
export function save(options: SaveOptions = {}): Promise<string | null> {
  return invoke<string | null>(dialogCommand('save'), { options });
}

export function open(options: OpenOptions = {}): Promise<string | string[] | null> {
  return invoke<string | string[] | null>(dialogCommand('open'), { options });
}
