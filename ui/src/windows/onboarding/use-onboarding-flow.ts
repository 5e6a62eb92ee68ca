// The flow's step control: the one `next` every screen calls, back, and the header's close. The
// page's event loop is the only thread; the order that matters (the file written before step 2, the
// usage reports before the window closes) is kept by awaiting.
import { useCallback, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { reportEvent } from '../../analytics';
import { emitOnboardingCompleted } from '../../bridge/app-events';
import { getCurrentWindow } from '../../bridge/windows';
import { showToast } from '../../notice';
import { settings } from '../../stores';
import { openSettingsFile } from '../../stores/settings-file';
import { FIRST_STEP, LAST_STEP, backOffered } from './flow';

// The start-up check reads this key: once it is true the onboarding is not opened again.
const COMPLETED_KEY = 'onboarding_completed';

async function writeCompletedFlag(): Promise<void> {
  const file = await openSettingsFile();
  await file.set(COMPLETED_KEY, true);
  await file.save();
}

async function closeWindow(): Promise<void> {
  try {
    await getCurrentWindow().close();
  } catch (error) {
    console.error('[OnboardingV2] Failed to close window:', error);
  }
}

export interface OnboardingFlow {
  step: number;
  next(): Promise<void>;
  back(): void;
  // The header's ×: the flow is abandoned, not completed.
  pass(): Promise<void>;
}

export function useOnboardingFlow(): OnboardingFlow {
  const { t } = useTranslation();
  const [step, setStep] = useState(FIRST_STEP);
  // Read by callbacks that outlive a render (the sign-in's automatic advance).
  const current = useRef(FIRST_STEP);
  // A `next` still waiting for the file or the reports: a second press must not skip a step or
  // complete twice.
  const moving = useRef(false);

  const goTo = useCallback((target: number) => {
    current.current = target;
    setStep(target);
  }, []);

  const complete = useCallback(async () => {
    settings.store.getState().setOnboardingCompleted(true);
    try {
      await emitOnboardingCompleted(true);
      console.log('[OnboardingV2] Emitted onboarding-completed event to sync all windows');
    } catch (error) {
      console.error('Failed to save onboarding status:', error);
    }
    await reportEvent('tovi_complete_guide', { step: LAST_STEP });
    await closeWindow();
  }, []);

  const next = useCallback(async () => {
    if (moving.current) return;
    moving.current = true;
    try {
      const step = current.current;
      if (step === FIRST_STEP) {
        try {
          await writeCompletedFlag();
        } catch (error) {
          // NOTE: said on the screen, not only logged: signed in, the user would otherwise sit on
          // the first step with nothing to press. The step's button retries.
          console.error('[OnboardingV2] Failed to write onboarding_completed:', error);
          showToast(t('hotwords.save_failed'));
          return;
        }
      }
      if (step < LAST_STEP) goTo(step + 1);
      else await complete();
    } finally {
      moving.current = false;
    }
  }, [complete, goTo, t]);

  const back = useCallback(() => {
    if (backOffered(current.current)) goTo(current.current - 1);
  }, [goTo]);

  const pass = useCallback(async () => {
    await reportEvent('tovi_pass_guide', { step: current.current });
    settings.store.getState().setOnboardingCompleted(true);
    await closeWindow();
  }, []);

  return { step, next, back, pass };
}
