import { defineConfig } from 'vitest/config';

// Page tests: the built bundle (ui/dist) in headless Chromium against the fake core.
export default defineConfig({
  test: {
    include: ['test/**/*.page.test.ts'],
    environment: 'node',
    testTimeout: 20_000,
    hookTimeout: 30_000,
    // A page on a loaded two-core machine can take more than the default second to settle.
    expect: { poll: { timeout: 5_000 } },
    // One browser per test file; files run one after another to stay light on a small machine.
    fileParallelism: false,
  },
});
