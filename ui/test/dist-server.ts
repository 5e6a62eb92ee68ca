// Serves the built bundle (ui/dist) over loopback HTTP the way the program's own origin answers:
// a file by its path, anything else with index.html (the router reads the path).
import { existsSync, readFileSync, statSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { extname, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

export const DIST_FOLDER = fileURLToPath(new URL('../dist', import.meta.url));

export const contentTypes: Record<string, string> = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
  '.json': 'application/json',
  '.png': 'image/png',
};

export interface DistServer {
  origin: string;
  close(): Promise<void>;
}

// The bundle's file at a request's path, or null for a path the page's router reads.
export function distFile(requestUrl: string | undefined, folder = DIST_FOLDER): string | null {
  const path = decodeURIComponent(new URL(requestUrl ?? '/', 'http://localhost').pathname);
  const candidate = resolve(folder, `.${path}`);
  return candidate.startsWith(folder + sep) && existsSync(candidate) && statSync(candidate).isFile() ? candidate : null;
}

export async function serveDist(folder = DIST_FOLDER): Promise<DistServer> {
  const index = resolve(folder, 'index.html');
  if (!existsSync(index)) throw new Error(`${index} is missing: build the web UI first (npm run build, or the CMake build)`);
  const server: Server = createServer((request, response) => {
    const file = distFile(request.url, folder) ?? index;
    response.writeHead(200, { 'Content-Type': contentTypes[extname(file)] ?? 'application/octet-stream' });
    response.end(readFileSync(file));
  });
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address() as AddressInfo;
  return {
    origin: `http://127.0.0.1:${port}`,
    close: () => new Promise((done) => server.close(() => done())),
  };
}
