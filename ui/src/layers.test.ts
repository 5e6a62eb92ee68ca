// Imports only go down: windows → pages → stores/bridge/i18n/components, stores may use the bridge,
// and only the bridge reaches the native side's script object.
import { readFileSync } from 'node:fs';
import { dirname, relative, resolve } from 'node:path';
import { describe, expect, test } from 'vitest';

import { filesUnder, layerOf, SRC } from '../test/source-tree';

// The layers below the pages, each with what it may import besides itself. A new module adds its
// own line here; the pages, windows and shell above may use every one of them.
const lower: Record<string, string[]> = {
  // Sign-in and account, shared by the settings page, the onboarding and the App root.
  account: ['notice', 'analytics', 'stores', 'bridge', 'i18n', 'components', 'config', 'assets'],
  // The feedback dialog of the home and settings pages.
  feedback: ['notice', 'analytics', 'stores', 'bridge', 'i18n', 'components', 'config', 'assets'],
  // Finding and installing updates: the App root and the settings page use it.
  updates: ['analytics', 'stores', 'bridge', 'i18n', 'components', 'config'],
  // The pure core of recording a trigger shortcut: key names, the accepting rule, the stored form.
  shortcut: [],
  // A window's view of the dictation, and the feature tips it raises.
  recording: ['tips', 'notice', 'analytics', 'stores', 'bridge', 'config'],
  tips: ['stores', 'bridge', 'config'],
  analytics: ['stores', 'bridge', 'config'],
  stores: ['bridge', 'config'],
  config: ['bridge'],
  // The message strip any page can show.
  notice: ['i18n', 'components', 'assets'],
  components: ['i18n', 'assets'],
  bridge: [],
  i18n: [],
  assets: [],
};

// Layers only the App root wires in.
const shellOnly: Record<string, string[]> = {
  // Dictation from the program's own windows: keys in, the core's session commands out.
  hotkey: ['shortcut', 'stores', 'bridge'],
};

const allowed: Record<string, string[]> = {
  // The App root's parts: they wire everything together.
  shell: ['windows', 'pages', ...Object.keys(shellOnly), ...Object.keys(lower)],
  windows: ['pages', ...Object.keys(lower)],
  pages: Object.keys(lower),
  ...shellOnly,
  ...lower,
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
    for (const file of filesUnder(SRC, (name) => /\.(ts|tsx)$/.test(name) && !/\.test\.tsx?$/.test(name))) {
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
