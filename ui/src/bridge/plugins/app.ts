import { invoke, pluginCommand } from '../core';

// The package version ("0.1.20").
export const getVersion = () => invoke<string>(pluginCommand('app', 'version'));
export const getName = () => invoke<string>(pluginCommand('app', 'name'));
export const getIdentifier = () => invoke<string>(pluginCommand('app', 'identifier'));
export const getFrameworkVersion = () => invoke<string>(pluginCommand('app', 'framework_version'));
