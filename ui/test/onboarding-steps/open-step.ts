// Page tests of the onboarding's steps 3 to 8 on the test page of ./main.tsx: a harness serving that
// page, and a way to open it at one step.
import { beforeAll, expect } from 'vitest';

import { pageHarness, type HarnessOptions } from '../harness';
import { buildStepsPage, STEPS_DIST } from './build-page';

export function stepsHarness(options: HarnessOptions = {}) {
  // Registered before the harness's own hooks, so the page exists before it is served.
  beforeAll(buildStepsPage, 120_000);
  const harness = pageHarness({ ...options, dist: STEPS_DIST });

  const openStep = async (step: number) => {
    const opened = await harness.openWindow('onboarding', `/?step=${step}`);
    await expect.poll(() => opened.page.locator('main').getAttribute('data-step')).toBe(String(step));
    return opened;
  };
  return { harness, openStep };
}
