import type { ComponentType } from 'react';

import { MAIN_ROUTES } from '../windows/main/main-routes';

// Each window's URL path picks its page; a path not listed draws nothing. Every page is a chunk of
// its own, so a card window carries no other window's page. Kept apart from the router, which only
// the main window loads.
export const ROUTES: { path: string; load: () => Promise<ComponentType> }[] = [
  ...MAIN_ROUTES,
  { path: '/toast', load: () => import('../windows/toast/toast-page').then((m) => m.ToastPage) },
  { path: '/result', load: () => import('../windows/result/result-page').then((m) => m.ResultPage) },
  { path: '/login-prompt', load: () => import('../windows/login-prompt/login-prompt-page').then((m) => m.LoginPromptPage) },
  { path: '/feature-tip', load: () => import('../windows/feature-tip/feature-tip-page').then((m) => m.FeatureTipPage) },
  { path: '/onboarding-v2', load: () => import('../windows/onboarding/onboarding-page').then((m) => m.OnboardingPage) },
];

export interface StartPage {
  path: string;
  Page: ComponentType;
}

// The page the window opens on, loaded before the first render: the page is drawn in the same
// render as the shell and hears its window's events from the start.
export async function loadStartPage(pathname: string): Promise<StartPage | null> {
  const route = ROUTES.find(({ path }) => path === pathname);
  return route ? { path: route.path, Page: await route.load() } : null;
}
