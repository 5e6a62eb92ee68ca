// Helpers for page tests that play a dictation: the pages' clock under the test's hand, and the
// usage reports the main window sent.
import type { Page } from 'playwright-core';
import { expect } from 'vitest';

import type { FakeCore, WindowLabel } from './fake-core';
import type { PageHarness } from './harness';

// Opens the windows and waits until each listens for the dictation, then stops the pages' clock:
// from here on time moves only through `advance`.
export async function openPaused(harness: PageHarness, ...labels: WindowLabel[]) {
  const pages: Partial<Record<WindowLabel, Page>> = {};
  for (const label of labels) {
    pages[label] = (await harness.openWindow(label)).page;
    await harness.core.waitForLog(`[Sync] Window init: label=${label}, isMainWindow=${label === 'main'}`);
    await expect.poll(() => harness.core.listenerCount('toast-status', label)).toBeGreaterThan(0);
  }
  const now = await pages[labels[0]!]!.evaluate(() => Date.now());
  await harness.context.clock.pauseAt(now + 1000);
  const advance = (ms: number) => harness.context.clock.runFor(ms);
  return { pages: pages as Record<WindowLabel, Page>, core: harness.core, advance };
}

export interface Report {
  name: string;
  data: unknown;
  value: number;
}

export const reports = (core: FakeCore): Report[] =>
  core.calls('report_event', 'main').map(({ args }) => ({
    name: args.eventName as string,
    data: JSON.parse(args.text as string),
    value: args.value as number,
  }));

export const reportNames = (core: FakeCore) => reports(core).map((report) => report.name);

// The status this window's page believes the dictation has.
export const recordingStatus = (page: Page) => page.evaluate(() => document.documentElement.dataset.recordingStatus);

// Lets the pages' pending invokes and event deliveries go through.
export const settle = () => new Promise((resolve) => setTimeout(resolve, 150));
