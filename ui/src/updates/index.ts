// Finding, downloading and installing new versions: the page's update state, the main window's
// scheduler with the "Update Ready" card, and the settings page's updates section.
export { UpdateChecker } from './update-checker';
export { UpdatesSection } from './updates-section';
export { updates, useUpdates } from './use-updates';
export type { UpdateInfo, UpdateState } from './update-flow';
