import react from '@vitejs/plugin-react';
import { existsSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build, type InlineConfig } from 'vite';

import { buildSettings } from '../../vite.config';

const HERE = fileURLToPath(new URL('.', import.meta.url));
const UI = fileURLToPath(new URL('../..', import.meta.url));
export const STEPS_DIST = join(HERE, 'dist');
const STAMP = join(STEPS_DIST, 'built-from.json');

const config: InlineConfig = {
  root: HERE,
  configFile: false,
  logLevel: 'warn',
  plugins: [react()],
  define: buildSettings(),
  build: { outDir: STEPS_DIST, emptyOutDir: true, target: 'es2022', assetsInlineLimit: 0, chunkSizeWarningLimit: 4096 },
};

function newestChange(path: string): number {
  const stat = statSync(path);
  if (!stat.isDirectory()) return stat.mtimeMs;
  return readdirSync(path)
    .filter((name) => name !== 'dist' && name !== 'node_modules')
    .reduce((newest, name) => Math.max(newest, newestChange(join(path, name))), stat.mtimeMs);
}

// What the page is built from: the sources, this page and the build settings.
const sourcesState = () =>
  JSON.stringify({
    settings: buildSettings(),
    newest: Math.max(newestChange(join(UI, 'src')), newestChange(HERE), newestChange(join(UI, 'package-lock.json'))),
  });

// Builds the test page unless the last build was made from the same sources (each page test file of
// the steps asks; the first one builds, in a few seconds).
export async function buildStepsPage(): Promise<void> {
  const state = sourcesState();
  if (existsSync(STAMP) && readFileSync(STAMP, 'utf8') === state) return;
  await build(config);
  writeFileSync(STAMP, state);
}
