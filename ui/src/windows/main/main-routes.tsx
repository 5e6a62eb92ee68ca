import type { ComponentType } from 'react';

// The main window's pages; it opens at "/" and moves between them by navigation. Each page is a
// chunk of its own.
export const MAIN_ROUTES: { path: string; load: () => Promise<ComponentType> }[] = [
  { path: '/', load: () => import('../../pages/home/home-page').then((m) => m.HomePage) },
  { path: '/settings', load: () => import('../../pages/settings/settings-page').then((m) => m.SettingsPage) },
  { path: '/hotwords', load: () => import('../../pages/dictionary/dictionary-page').then((m) => m.DictionaryPage) },
  { path: '/tutorial', load: () => import('../../pages/tutorial/tutorial-page').then((m) => m.TutorialPage) },
];
