import type { ReactNode } from 'react';
import { BrowserRouter, useLocation } from 'react-router-dom';

import { UpdateChecker } from '../updates';
import { NavigationListeners } from './navigation-listeners';
import { PageBoundary } from './page-boundary';
import { AppRoutes } from './routes';
import type { StartPage } from './start-page';
import type { WindowFrame } from './window-frame';

// Moving to a page not loaded yet keeps the one shown until it has loaded (a transition).
function MainRouter({ children }: { children: ReactNode }) {
  return <BrowserRouter future={{ v7_startTransition: true }}>{children}</BrowserRouter>;
}

function MainListeners() {
  return (
    <>
      <NavigationListeners isMain />
      <UpdateChecker />
    </>
  );
}

function MainPages({ startPage }: { startPage: StartPage | null }) {
  const { pathname } = useLocation();
  return (
    <PageBoundary path={pathname}>
      <AppRoutes startPage={startPage} />
    </PageBoundary>
  );
}

export const mainFrame: WindowFrame = { Frame: MainRouter, Listeners: MainListeners, Pages: MainPages };
