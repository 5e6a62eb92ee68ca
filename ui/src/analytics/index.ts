// Usage reports of this page: identity from the settings store and "settings.json", the build from
// the page metadata and the app-version command.
import { platform } from '../bridge/core';
import { logFromFrontend, reportEvent as sendReport } from '../bridge/commands';
import { getVersion } from '../bridge/plugins/app';
import { settings } from '../stores';
import { openSettingsFile } from '../stores/settings-file';
import { createReporter } from './report-event';
import { terminalIdSource } from './terminal-id';

export const { reportEvent, reportEventWithOutcome } = createReporter({
  credentials: () => settings.store.getState().server,
  terminalId: terminalIdSource(openSettingsFile),
  platform,
  version: getVersion,
  send: sendReport,
  debugLog: logFromFrontend,
  now: Date.now,
});

export { isNetworkLikeError, recordingErrorClass } from './error-class';
export type { EventData, ReportOutcome } from './report-event';
