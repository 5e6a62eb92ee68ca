// The web UI's source tree as the checks of its structure see it: the files and the module (layer
// or screen) each one belongs to.
import { readdirSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const SRC = resolve(dirname(fileURLToPath(import.meta.url)), '../src');

// "windows/<name>", "pages/<name>", "stores", ...; null for the entry files at the top (main.tsx,
// app.tsx, styles.css) that wire everything together.
export function layerOf(path: string): string | null {
  const [top, name] = relative(SRC, path).split(/[\\/]/);
  if (top === 'windows' || top === 'pages') return `${top}/${name}`;
  return name === undefined ? null : top!;
}

// Every file below `folder` whose name `keep` accepts.
export function filesUnder(folder: string, keep: (name: string) => boolean): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return filesUnder(path, keep);
    return keep(entry.name) ? [path] : [];
  });
}
