// Typing physical key codes into a page with Playwright's keyboard (which names some keys by the
// character they type).
import type { Page } from 'playwright-core';

import { UNLOCK_SEQUENCE } from '../src/stores/dev-mode';

const KEYS: Record<string, string> = { Period: '.', Equal: '=' };

export const keyOf = (code: string) => KEYS[code] ?? code.replace('Digit', '');

export async function typeCodes(page: Page, codes: readonly string[]): Promise<void> {
  for (const code of codes) await page.keyboard.press(keyOf(code));
}

export const turnOnDevMode = (page: Page) => typeCodes(page, UNLOCK_SEQUENCE);
