import { DictionaryPage } from '../../pages/dictionary/dictionary-page';
import { HomePage } from '../../pages/home/home-page';
import { SettingsPage } from '../../pages/settings/settings-page';
import { TutorialPage } from '../../pages/tutorial/tutorial-page';

// The main window's pages; it opens at "/" and moves between them by navigation.
export const MAIN_ROUTES = [
  { path: '/', element: <HomePage /> },
  { path: '/settings', element: <SettingsPage /> },
  { path: '/hotwords', element: <DictionaryPage /> },
  { path: '/tutorial', element: <TutorialPage /> },
];
