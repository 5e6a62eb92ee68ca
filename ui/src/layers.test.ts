// Imports only go down: windows → pages → stores/bridge/i18n/components, stores may use the bridge,
// and only the bridge reaches the native side's script object.
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, test } from 'vitest';

const SRC = dirname(fileURLToPath(import.meta.url));

// The layer a file belongs to: "windows/<name>", "pages/<name>", "stores", ...; null for the
// entry files at the top (main.tsx, app.tsx) that wire everything together.
function layerOf(path: string): string | null {
  const [top, name] = relative(SRC, path).split(/[\\/]/);
  if (top === 'windows' || top === 'pages') return `${top}/${name}`;
  return name === undefined ? null : top!;
}

// Which layers a layer may import besides itself.
const allowed: Record<string, string[]> = {
  // The App root's parts: they wire everything together.
  shell: ['windows', 'pages', 'feedback', 'notice', 'analytics', 'stores', 'bridge', 'i18n', 'components', 'config', 'assets'],
  windows: ['pages', 'notice', 'analytics', 'stores', 'bridge', 'i18n', 'components', 'config', 'assets'],
  pages: ['feedback', 'notice', 'analytics', 'stores', 'bridge', 'i18n', 'components', 'config', 'assets'],
  analytics: ['stores', 'bridge', 'config'],
  stores: ['bridge', 'config'],
  config: ['bridge'],
  // The feedback dialog of the home and settings pages.
  feedback: ['notice', 'analytics', 'stores', 'bridge', 'i18n', 'components', 'config', 'assets'],
  // The message strip any page can show.
  notice: ['i18n', 'components', 'assets'],
  components: ['i18n', 'assets'],
  bridge: [],
  i18n: [],
  assets: [],
};

// Why `from` may not import `to`, or null when it may.
function importProblem(from: string | null, to: string | null): string | null {
  if (from === null || to === null || from === to) return null;
  const fromKind = from.split('/')[0]!;
  const toKind = to.split('/')[0]!;
  if (fromKind === toKind) return `${from} imports ${to}: ${fromKind} do not import each other`;
  const permitted = allowed[fromKind];
  if (!permitted) return `${from} is not a known layer`;
  return permitted.includes(toKind) ? null : `${from} imports ${to}: imports only go down`;
}

function sourceFiles(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return sourceFiles(path);
    return /\.(ts|tsx)$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

const IMPORT = /(?:^|\n)\s*(?:import|export)\b[^'"]*?from\s*['"]([^'"]+)['"]|import\(\s*['"]([^'"]+)['"]\s*\)/g;

describe('layers', () => {
  test.each([
    ['windows/toast', 'pages/home', null],
    ['windows/toast', 'windows/result', 'windows/toast imports windows/result: windows do not import each other'],
    ['pages/home', 'pages/settings', 'pages/home imports pages/settings: pages do not import each other'],
    ['pages/home', 'windows/main', 'pages/home imports windows/main: imports only go down'],
    ['stores', 'bridge', null],
    ['stores', 'pages/home', 'stores imports pages/home: imports only go down'],
    ['bridge', 'stores', 'bridge imports stores: imports only go down'],
    ['components', 'bridge', 'components imports bridge: imports only go down'],
    [null, 'windows/main', null],
  ])('%s importing %s', (from, to, problem) => {
    expect(importProblem(from, to)).toBe(problem);
  });

  test('every import of the web UI goes down', () => {
    const problems: string[] = [];
    for (const file of sourceFiles(SRC)) {
      const text = readFileSync(file, 'utf8');
      for (const match of text.matchAll(IMPORT)) {
        const specifier = match[1] ?? match[2]!;
        if (!specifier.startsWith('.')) continue;
        const problem = importProblem(layerOf(file), layerOf(resolve(dirname(file), specifier)));
        if (problem) problems.push(`${relative(SRC, file)}: ${problem}`);
      }
      if (layerOf(file) !== 'bridge' && text.includes('__tovi_bridge')) problems.push(`${relative(SRC, file)} touches __tovi_bridge`);
    }
    expect(problems).toEqual([]);
  });
});
