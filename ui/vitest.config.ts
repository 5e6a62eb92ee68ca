import { defineConfig } from 'vitest/config';

// Unit tests: plain Node, no DOM; modules that need a window get a small fake one.
export default defineConfig({
  test: {
    include: ['src/**/*.test.ts', 'src/**/*.test.tsx'],
    environment: 'node',
  },
});
