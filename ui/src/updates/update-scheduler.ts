// The main window's background checks: a silent one shortly after the page starts, then every 30
// minutes while nothing else is going on; and the interactive one the tray asks for.
import { onCheckForUpdates } from '../bridge/app-events';
import type { Translate, UpdateFlow, UpdateState } from './update-flow';

export const FIRST_CHECK_DELAY_MS = 5_000;
export const RECHECK_INTERVAL_MS = 1_800_000;

export interface SchedulerOptions {
  flow: UpdateFlow;
  translate: Translate;
  // Shared by every start of the scheduler in one page load: the first check happens once.
  firstCheck: { made: boolean };
}

const isBusy = (state: UpdateState) => state.updateReady || state.isDownloading || state.isChecking;

// Returns the function that stops it.
export function startUpdateScheduler({ flow, translate, firstCheck }: SchedulerOptions): () => void {
  const { store } = flow;

  const trayListener = onCheckForUpdates(() => {
    console.log('Received check-for-updates event from tray');
    void flow.checkForUpdates(translate);
  });
  trayListener.catch((error) => console.error('Failed to listen for check-for-updates:', error));

  const tick = () => {
    if (!isBusy(store.getState())) void flow.checkForUpdates(translate, true);
  };
  // The 30 minutes count from the last change of what makes the flow busy, in practice from the
  // end of the last check.
  let interval = setInterval(tick, RECHECK_INTERVAL_MS);
  const unsubscribe = store.subscribe((state, previous) => {
    const changed =
      state.updateReady !== previous.updateReady ||
      state.isDownloading !== previous.isDownloading ||
      state.isChecking !== previous.isChecking;
    if (!changed) return;
    clearInterval(interval);
    interval = setInterval(tick, RECHECK_INTERVAL_MS);
  });

  const first = setTimeout(() => {
    if (firstCheck.made) return;
    firstCheck.made = true;
    if (!store.getState().updateReady) void flow.checkForUpdates(translate, true);
  }, FIRST_CHECK_DELAY_MS);

  return () => {
    clearTimeout(first);
    clearInterval(interval);
    unsubscribe();
    void trayListener.then((unlisten) => unlisten()).catch(() => {});
  };
}
