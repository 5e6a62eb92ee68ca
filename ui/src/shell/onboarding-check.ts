import { getWindow } from '../bridge/windows';
import type { OpenSettingsFile } from '../stores/settings-file';
import type { SettingsStore } from '../stores/settings-store';

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

// Every window at start: "settings.json" decides whether the onboarding is done. While it is not,
// the main window hides and the onboarding window comes forward, whatever the core showed at start.
export async function checkOnboarding(store: SettingsStore, openFile: OpenSettingsFile, wait = sleep): Promise<void> {
  try {
    const file = await openFile();
    const completed = Boolean(await file.get<boolean>('onboarding_completed'));
    const current = store.getState().onboardingCompleted;
    if (current !== completed) {
      console.log(`[App] Syncing onboardingCompleted: ${current} -> ${completed}`);
      store.getState().setOnboardingCompleted(completed);
      await wait(50);
    }
    if (completed) return;

    console.log('[App] Onboarding not completed, showing onboarding window...');
    const main = await getWindow('main');
    await main?.hide();
    const onboarding = await getWindow('onboarding');
    if (!onboarding) {
      console.log('[App] Onboarding window not found!');
      return;
    }
    await onboarding.center();
    await onboarding.show();
    await onboarding.setFocus();
  } catch (error) {
    console.error('Failed to check onboarding status:', error);
  }
}
