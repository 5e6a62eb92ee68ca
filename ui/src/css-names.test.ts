// Every window loads one bundle with one stylesheet, so a class (or an animation) that two screens
// style under the same name gets both screens' rules everywhere: one screen's positioned box can
// cover another page. A module's plain CSS files keep their names to that module; a shared look
// lives in components/ or in a CSS module.
import { readFileSync } from 'node:fs';
import { relative } from 'node:path';
import { describe, expect, test } from 'vitest';

import { filesUnder, layerOf, SRC } from '../test/source-tree';

interface Sheet {
  path: string;
  module: string | null;
  css: string;
}

// The global names a stylesheet gives rules to: ".class" for each class in a selector (also in a
// descendant or :not() part, since the rule then still reaches that class's elements) and
// "@keyframes name" for each animation.
function globalNames(css: string): Set<string> {
  const plain = css.replace(/\/\*[\s\S]*?\*\//g, '').replace(/(["'])(?:\\.|(?!\1).)*\1/g, '""');
  const names = new Set<string>();
  for (const [, prelude] of plain.matchAll(/([^{};]*)\{/g)) {
    const keyframes = /@keyframes\s+([\w-]+)/.exec(prelude!);
    if (keyframes) names.add(`@keyframes ${keyframes[1]}`);
    if (prelude!.trim().startsWith('@')) continue;
    for (const [, name] of prelude!.replace(/\[[^\]]*\]/g, '').matchAll(/\.(-?[_a-zA-Z][\w-]*)/g)) names.add(`.${name}`);
  }
  return names;
}

// One line per name that files of different modules both use, naming every such file.
function clashes(sheets: readonly Sheet[]): string[] {
  const users = new Map<string, Sheet[]>();
  for (const sheet of sheets) {
    for (const name of globalNames(sheet.css)) users.set(name, [...(users.get(name) ?? []), sheet]);
  }
  return [...users]
    .filter(([, sheets]) => new Set(sheets.map((sheet) => sheet.module)).size > 1)
    .map(([name, sheets]) => `${name} in ${sheets.map((sheet) => sheet.path).join(' and ')}`);
}

const sheet = (path: string, module: string | null, css: string): Sheet => ({ path, module, css });

describe('CSS names', () => {
  test.each([
    ['plain rules', '.a { color: red; } .b-c,\n.d:hover > .e { top: 0 }', ['.a', '.b-c', '.d', '.e']],
    ['inside @media, and within :not()', '@media (prefers-color-scheme: dark) { .a:not(.b) { top: 0 } }', ['.a', '.b']],
    [
      'not comments, strings, attribute values, numbers or declarations',
      "/* .x { } */ a[href$='.pdf'] { background: url(a.png); } .a::after { content: '.y {'; } @keyframes k { 12.5% { opacity: 0.4 } }",
      ['.a', '@keyframes k'],
    ],
  ])('%s', (_name, css, names) => {
    expect([...globalNames(css)].sort()).toEqual(names.sort());
  });

  const settings = (css: string) => sheet('settings.css', 'pages/settings', css);
  const onboarding = (path: string, css: string) => sheet(path, 'windows/onboarding', css);
  test.each([
    ['two screens style one class', [settings('.caps { }'), onboarding('step.css', 'b .caps { }')], ['.caps in settings.css and step.css']],
    ['two screens name one animation', [settings('@keyframes pulse { }'), onboarding('step.css', '@keyframes pulse { }')], ['@keyframes pulse in settings.css and step.css']],
    ['the entry stylesheet counts as a module', [sheet('styles.css', null, '.spin { }'), settings('.spin { }')], ['.spin in styles.css and settings.css']],
    ['files of one module share freely', [onboarding('step.css', '.caps { }'), onboarding('dialog.css', '.caps { }')], []],
  ])('%s', (_name, sheets, found) => {
    expect(clashes(sheets)).toEqual(found);
  });

  test('no two modules of the web UI share a global CSS name', () => {
    const sheets = filesUnder(SRC, (name) => name.endsWith('.css') && !name.endsWith('.module.css')).map((path) =>
      sheet(relative(SRC, path), layerOf(path), readFileSync(path, 'utf8')),
    );
    expect(clashes(sheets)).toEqual([]);
  });
});
