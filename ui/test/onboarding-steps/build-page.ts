import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';
import { build, type InlineConfig } from 'vite';

import { buildSettings } from '../../vite.config';

export const STEPS_DIST = fileURLToPath(new URL('./dist', import.meta.url));

const config: InlineConfig = {
  root: fileURLToPath(new URL('.', import.meta.url)),
  configFile: false,
  logLevel: 'warn',
  plugins: [react()],
  define: buildSettings(),
  build: { outDir: STEPS_DIST, emptyOutDir: true, target: 'es2022', assetsInlineLimit: 0, chunkSizeWarningLimit: 4096 },
};

// Builds the test page (a few seconds); the page tests of the steps build it before their harness serves it.
export const buildStepsPage = () => build(config);
