/// <reference types="vite/client" />

// Set by the build (vite.config.ts) from the environment variable TOVI_SITE_BASE_URL.
declare const __TOVI_SITE_BASE_URL__: string;
// Set by the build from TOVI_AUTH_PAYLOAD_KEY: the sign-in payload's AES key, 16 ASCII characters.
declare const __TOVI_AUTH_PAYLOAD_KEY__: string;
