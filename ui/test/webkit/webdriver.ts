// A small client of the W3C WebDriver protocol for WebKitGTK's own driver (Debian's webkit2gtk-driver),
// which drives the MiniBrowser that libwebkit2gtk ships: the program's engine, in one browser session.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createServer } from 'node:net';

export const WEBKIT_DRIVER = '/usr/bin/WebKitWebDriver';
export const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

async function freePort(): Promise<number> {
  const server = createServer();
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address() as { port: number };
  await new Promise((done) => server.close(done));
  return port;
}

export class WebDriverSession {
  private constructor(
    private readonly driver: ChildProcess,
    private readonly base: string,
  ) {}

  // Starts the driver and a MiniBrowser window on the current DISPLAY.
  static async start(): Promise<WebDriverSession> {
    for (const file of [WEBKIT_DRIVER, MINIBROWSER]) {
      if (!existsSync(file)) throw new Error(`${file} is missing: install webkit2gtk-driver and libwebkit2gtk-4.1-0`);
    }
    if (!process.env.DISPLAY) throw new Error('no DISPLAY: start Xvfb first (scripts/test-services.sh, start_xvfb)');
    const port = await freePort();
    const driver = spawn(WEBKIT_DRIVER, [`--port=${port}`], { stdio: 'ignore' });
    const root = `http://127.0.0.1:${port}`;
    // The driver listens once it has started; until then connections are refused.
    for (let tries = 0; ; tries++) {
      try {
        await fetch(`${root}/status`);
        break;
      } catch (error) {
        if (tries > 300) throw error;
        await new Promise((done) => setTimeout(done, 50));
      }
    }
    const created = (await request('POST', `${root}/session`, {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] } } },
    })) as { sessionId: string };
    return new WebDriverSession(driver, `${root}/session/${created.sessionId}`);
  }

  navigate(url: string): Promise<unknown> {
    return request('POST', `${this.base}/url`, { url });
  }

  // Runs `body` (a function body) in the page with `args`; answers what it returns (a promise is awaited).
  execute<T>(body: string, ...args: unknown[]): Promise<T> {
    const script = `return Promise.resolve((function () { ${body} }).apply(null, arguments))`;
    return request('POST', `${this.base}/execute/sync`, { script, args }) as Promise<T>;
  }

  async click(selector: string): Promise<void> {
    const found = (await request('POST', `${this.base}/element`, { using: 'css selector', value: selector })) as Record<string, string>;
    await request('POST', `${this.base}/element/${found[ELEMENT]}/click`, {});
  }

  setWindowSize(width: number, height: number): Promise<unknown> {
    return request('POST', `${this.base}/window/rect`, { width, height });
  }

  async screenshot(): Promise<Buffer> {
    return Buffer.from((await request('GET', `${this.base}/screenshot`)) as string, 'base64');
  }

  async close(): Promise<void> {
    await request('DELETE', this.base).catch(() => {});
    this.driver.kill();
  }
}

async function request(method: string, url: string, body?: unknown): Promise<unknown> {
  const response = await fetch(url, {
    method,
    headers: { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const { value } = (await response.json()) as { value: unknown };
  if (!response.ok) throw new Error(`WebDriver ${method} ${new URL(url).pathname}: ${JSON.stringify(value)}`);
  return value;
}
