import { invoke, pluginCommand } from '../core';

export const relaunch = () => invoke<void>(pluginCommand('process', 'restart'));
