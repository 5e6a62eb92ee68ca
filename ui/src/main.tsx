import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { I18nextProvider } from 'react-i18next';

import './styles.css';

import { App } from './app';
import { installDragRegions, isMainWindow } from './bridge';
import { regionConfig } from './config/region';
import { createTranslations, startLanguage } from './i18n/setup';
import { loadStartPage } from './shell/start-page';
import { loadWindowFrame } from './shell/window-frame';
import { history, installStorageSync, settings } from './stores';

// Elements marked as drag regions move their window in every page.
installDragRegions();

// The main window opens "index.html", which is its home page.
if (window.location.pathname === '/index.html') window.history.replaceState(null, '', '/');

// The stores loaded when ./stores was imported (settings, then history); the texts start in the
// stored language. The first render waits for the language's tables, the window's page and its
// frame, which load side by side.
installStorageSync(window, { settings, history });
const { fallbackLanguage } = regionConfig();
const [translations, startPage, frame] = await Promise.all([
  createTranslations(startLanguage(() => settings.store.getState().language, fallbackLanguage), fallbackLanguage),
  loadStartPage(window.location.pathname),
  loadWindowFrame(isMainWindow()),
]);

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <I18nextProvider i18n={translations}>
      <App translations={translations} startPage={startPage} frame={frame} />
    </I18nextProvider>
  </StrictMode>,
);
