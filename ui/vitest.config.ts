import { defineConfig } from 'vitest/config';

import { buildSettings } from './vite.config';

// Unit tests: plain Node, no DOM; modules that need a window get a small fake one.
export default defineConfig({
  define: buildSettings(),
  test: {
    include: ['src/**/*.test.ts', 'src/**/*.test.tsx', 'test/**/*.test.ts'],
    exclude: ['test/**/*.page.test.ts', 'test/webkit/**', 'node_modules/**'],
    environment: 'node',
  },
});
