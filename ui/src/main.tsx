import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';

import 'katex/dist/katex.min.css';
import './styles.css';

import { App } from './app';
import { installDragRegions } from './bridge';

// Elements marked as drag regions move their window in every page.
installDragRegions();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
