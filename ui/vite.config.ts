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

// The maker's web site (the build setting the core's content policy uses too); the placeholder
// matches the core's default API address.
export function siteBaseUrlDefine(): Record<string, string> {
  const url = process.env.TOVI_SITE_BASE_URL || 'https://api.tovi.invalid';
  return { __TOVI_SITE_BASE_URL__: JSON.stringify(url) };
}

export const DEFAULT_AUTH_PAYLOAD_KEY = 'Tq7vRb2NwLx9ZpHc';

// The AES key of the sign-in payload (TOVI_AUTH_PAYLOAD_KEY). It ships inside the bundle, so it is
// no secret and nothing secret may ever go into that payload. AES-128 takes exactly 16 bytes.
export function authPayloadKeyDefine(value = process.env.TOVI_AUTH_PAYLOAD_KEY): Record<string, string> {
  const key = value || DEFAULT_AUTH_PAYLOAD_KEY;
  if (!/^[\x00-\x7f]{16}$/.test(key)) throw new Error('TOVI_AUTH_PAYLOAD_KEY must be 16 ASCII characters');
  return { __TOVI_AUTH_PAYLOAD_KEY__: JSON.stringify(key) };
}

// Every value the build fixes in the pages.
export const buildSettings = () => ({ ...siteBaseUrlDefine(), ...authPayloadKeyDefine() });

// One bundle for every window: index.html, one script, one stylesheet, the page icon and the math fonts.
export default defineConfig({
  plugins: [woff2FontsOnly(), react()],
  define: buildSettings(),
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
