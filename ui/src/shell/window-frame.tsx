import { Fragment, type ComponentType, type ReactNode } from 'react';

import { PageBoundary } from './page-boundary';
import type { StartPage } from './start-page';

// What differs between the main window and the others around the App root's common parts: the
// main window moves between pages (a router), answers the tray's and the other windows' requests
// for a page and shows the update card; every other window shows its one page. The main window's
// frame is a chunk of its own (main-frame.tsx), so no other window loads the router or the
// update card's animations.
export interface WindowFrame {
  Frame: ComponentType<{ children: ReactNode }>;
  // Inside the frame, after the onboarding check.
  Listeners: ComponentType;
  Pages: ComponentType<{ startPage: StartPage | null }>;
}

export const cardFrame: WindowFrame = {
  Frame: Fragment,
  Listeners: () => null,
  Pages: ({ startPage }) =>
    startPage && (
      <PageBoundary path={startPage.path}>
        <startPage.Page />
      </PageBoundary>
    ),
};

export const loadWindowFrame = async (isMain: boolean): Promise<WindowFrame> =>
  isMain ? (await import('./main-frame')).mainFrame : cardFrame;
