import react from '@vitejs/plugin-react';
import { defineConfig, type Plugin } from 'vite';

// KaTeX's stylesheet offers every font as woff2, woff and ttf. The web views read woff2, so the
// other two sources are cut and their files never reach the bundle.
export function woff2FontsOnly(): Plugin {
  const fallbackSource = /,\s*url\([^)]*\.(?:woff|ttf)\)\s*format\("(?:woff|truetype)"\)/g;
  return {
    name: 'tovi-woff2-fonts-only',
    enforce: 'pre',
    transform(code, id) {
      if (!/katex(?:\.min)?\.css(?:\?|$)/.test(id)) return null;
      return { code: code.replace(fallbackSource, ''), map: null };
    },
  };
}

// One bundle for every window: index.html, one script, one stylesheet, the page icon and the math fonts.
export default defineConfig({
  plugins: [woff2FontsOnly(), react()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // The pages run in WebKitGTK 2.50 and, for the page tests, in Chromium.
    target: 'es2022',
    // Fonts and images stay files of their own: the asset table serves them by path.
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 4096,
  },
});
