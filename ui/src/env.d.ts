// Set by the build (vite.config.ts) from the environment variable TOVI_SITE_BASE_URL.
declare const __TOVI_SITE_BASE_URL__: string;
