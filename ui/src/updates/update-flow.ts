// The update flow of one page: find a newer version, download it, install it and restart. Each
// window has its own state; only the main window's scheduler and tray entry drive it, so in
// practice updates are found, downloaded and offered there alone.
import { create } from 'zustand';

import { markUpdatePending } from '../bridge/commands';
import { ask, message } from '../bridge/plugins/dialog';
import { relaunch } from '../bridge/plugins/process';
import { check, download, install, type DownloadEvent, type UpdateRecord } from '../bridge/plugins/updater';

export interface UpdateInfo {
  version: string;
  date: string | null;
  body: string | null;
}

export interface UpdateState {
  isChecking: boolean;
  isDownloading: boolean;
  updateAvailable: boolean;
  updateReady: boolean;
  updateInfo: UpdateInfo | null;
  updateInstance: UpdateRecord | null;
  downloadProgress: number; // 0 to 100
  error: string | null;
  // The verified bytes of `updateInstance` once downloaded; install needs both handles.
  bytesRid: number | null;
  // The last download ended with `error`: a silent one too, so the card says so until the next.
  downloadFailed: boolean;
}

export const initialUpdateState: UpdateState = {
  isChecking: false,
  isDownloading: false,
  updateAvailable: false,
  updateReady: false,
  updateInfo: null,
  updateInstance: null,
  downloadProgress: 0,
  error: null,
  bytesRid: null,
  downloadFailed: false,
};

// A translation lookup in the page's current language.
export type Translate = (key: string, values?: Record<string, unknown>) => string;

export interface UpdateFlowParts {
  // A usage report: sent without waiting, never fails.
  report(eventName: string, data: Record<string, unknown>): void;
}

export const UPGRADE_EVENT = 'tovi_upgrade';

// What a failure says: its message, else the failure itself, else "Unknown error".
export function failureText(failure: unknown): string {
  const text = (failure as { message?: unknown } | null | undefined)?.message;
  if (text) return String(text);
  return failure ? String(failure) : 'Unknown error';
}

// The update server's addresses are no business of the user's: each run of non-blank characters
// from a web scheme on is removed.
export function withoutWebAddresses(text: string): string {
  return text.replace(/https?:\/\/\S+/g, '');
}

// While the bytes arrive: percent of the announced length, held at 99 until the download is
// finished; with no announced length it stays at 0.
function progressTracker(show: (percent: number) => void) {
  let received = 0;
  let total: number | null = null;
  return (event: DownloadEvent) => {
    switch (event.event) {
      case 'Started':
        received = 0;
        total = event.data.contentLength;
        show(0);
        break;
      case 'Progress':
        received += event.data.chunkLength;
        if (total !== null && total > 0) show(Math.min((received / total) * 100, 99));
        break;
      case 'Finished':
        show(100);
        break;
    }
  };
}

const UPDATES = 'settings.updates';

export function createUpdateFlow(parts: UpdateFlowParts) {
  const store = create<UpdateState>()(() => initialUpdateState);
  const set = (change: Partial<UpdateState>) => store.setState(change);

  const showError = (translate: Translate, text: string) =>
    message(text, { title: translate(`${UPDATES}.error_title`), kind: 'error' });

  async function downloadUpdate(translate: Translate, update: UpdateRecord | null, silent: boolean): Promise<void> {
    // One download at a time, and none once the bytes are here.
    const { isDownloading, updateReady } = store.getState();
    if (isDownloading || updateReady) return;
    set({ isDownloading: true, downloadProgress: 0, downloadFailed: false });
    let settled = false;
    try {
      const handle = update ?? store.getState().updateInstance ?? (await check());
      if (!handle) throw new Error('No update available');
      set({ updateInstance: handle });
      const track = progressTracker((percent) => {
        // Channel messages can trail the answer; by then the state may have been reset.
        if (!settled) set({ downloadProgress: percent });
      });
      const bytesRid = await download(handle.rid, track);
      settled = true;
      set({ isDownloading: false, updateReady: true, bytesRid });
      console.log('Update downloaded and ready to install.');
    } catch (failure) {
      settled = true;
      console.error('Failed to download update:', failure);
      set({ isDownloading: false, error: failureText(failure), downloadFailed: true });
      if (!silent)
        await showError(translate, translate(`${UPDATES}.download_failed`)).catch((error) =>
          console.error('Failed to show the download failure:', error),
        );
    }
  }

  // Silent checks are the background ones: they download without asking and show nothing.
  async function checkForUpdates(translate: Translate, silent = false): Promise<void> {
    const { updateReady, isChecking, isDownloading } = store.getState();
    // NOTE: dropped while a download runs too, so a second download of the same update never starts.
    if (updateReady || isChecking || isDownloading) return;
    set({ isChecking: true, error: null });
    console.log('Checking for updates... (silent:', silent, ')');
    try {
      const update = await check();
      if (update) {
        console.log('Update found:', update.version);
        const { version, date, body } = update;
        set({ updateAvailable: true, updateInfo: { version, date, body }, updateInstance: update });
        if (silent) {
          console.log('Starting silent download...');
          await downloadUpdate(translate, update, true);
        } else {
          const yes = await ask(translate(`${UPDATES}.found_new_version_body`, { version, body: body ?? '' }), {
            title: translate(`${UPDATES}.found_new_version_title`),
            kind: 'info',
            yesButtonLabel: translate(`${UPDATES}.download_install`),
            noButtonLabel: translate('common.cancel'),
          });
          // No: the settings section offers the download from here on.
          if (yes) await downloadUpdate(translate, update, false);
        }
      } else if (!silent) {
        set({ updateAvailable: false, updateInfo: null });
        await message(translate(`${UPDATES}.latest_version`), {
          title: translate(`${UPDATES}.check_update_title`),
          kind: 'info',
        });
      }
    } catch (failure) {
      console.error('Failed to check for updates:', failure);
      if (!silent) {
        const text = withoutWebAddresses(failureText(failure));
        set({ error: text });
        await showError(translate, translate(`${UPDATES}.check_failed`, { error: text })).catch((error) =>
          console.error('Failed to show the check failure:', error),
        );
      }
    } finally {
      set({ isChecking: false });
    }
  }

  // The user asked for the update found earlier.
  async function downloadAndInstall(translate: Translate): Promise<void> {
    parts.report(UPGRADE_EVENT, { action: 'download' });
    await downloadUpdate(translate, store.getState().updateInstance, false);
  }

  // Installs the downloaded bytes over the program and restarts into it.
  async function relaunchApp(translate: Translate): Promise<void> {
    parts.report(UPGRADE_EVENT, { action: 'restart' });
    const { updateInstance, bytesRid } = store.getState();
    if (!updateInstance || bytesRid === null) {
      console.log('No update instance available to install');
      return;
    }
    console.log('Installing update...');
    // The marker only brings the window forward after the restart; the update goes on without it.
    await markUpdatePending().catch((error) => console.warn('Failed to mark the update pending:', error));
    try {
      await install(updateInstance.rid, bytesRid);
      await relaunch();
    } catch (failure) {
      // NOTE: no restart after a failure: it would only start the old version again, and the user
      // would never learn why the update did not happen.
      console.error('Failed to install/relaunch:', failure);
      const text = failureText(failure);
      set({ error: text });
      await showError(translate, text).catch((error) => console.error('Failed to show the install failure:', error));
    }
  }

  // Back to the start; the downloaded bytes are forgotten, so the next check downloads again.
  const dismissUpdate = () => store.setState(initialUpdateState, true);

  return { store, checkForUpdates, downloadAndInstall, relaunchApp, dismissUpdate };
}

export type UpdateFlow = ReturnType<typeof createUpdateFlow>;
