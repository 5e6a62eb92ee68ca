import { defineConfig } from 'vitest/config';

// Page tests in WebKitGTK (MiniBrowser under WebKitWebDriver, keys through XTest): the built bundle
// against the fake core, one browser session per file. Needs DISPLAY and the native tovi-test-keys.
export default defineConfig({
  test: {
    include: ['test/webkit/**/*.webkit.test.ts'],
    environment: 'node',
    testTimeout: 30_000,
    hookTimeout: 60_000,
    expect: { poll: { timeout: 10_000 } },
    fileParallelism: false,
  },
});
