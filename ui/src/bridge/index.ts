// The bridge to the native core: the only code of the web UI that touches window.__tovi_bridge.
export { bridge, currentLabel, invoke, isMainWindow, platform, pluginCommand } from './core';
export type { BridgeMessage, InvokeArgs, ToviBridge } from './core';
export { emit, emitTo, listen, once } from './events';
export type { BridgeEvent, EventHandler, ListenOptions, UnlistenFn } from './events';
export { CLOSE_REQUESTED_EVENT, WindowHandle, createConfiguredWindow, getAllWindows, getCurrentWindow, getWindow, windowByLabel } from './windows';
export { Channel } from './channel';
export { DRAG_REGION_ATTRIBUTE, installDragRegions } from './drag-region';
export * as commands from './commands';
export * as app from './plugins/app';
export * as autostart from './plugins/autostart';
export * as clipboard from './plugins/clipboard';
export * as dialog from './plugins/dialog';
export * as opener from './plugins/opener';
export * as process from './plugins/process';
export * as updater from './plugins/updater';
export { KeyValueStore, loadStore } from './plugins/store';
