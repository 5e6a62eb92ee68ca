import type { i18n } from 'i18next';

import { onLanguageChanged, emitLanguageChanged } from '../bridge/app-events';
import { setAppLanguage } from '../bridge/commands';

// What a language change acts on in one page: its translations and its settings store.
export interface LanguageTarget {
  i18n: Pick<i18n, 'language' | 'changeLanguage'>;
  setLanguage(code: string): void;
}

// The language selector: the store keeps the choice, this page switches, then the core; only when
// the core took it do the other windows hear of it.
export async function changeLanguage(code: string, target: LanguageTarget): Promise<void> {
  target.setLanguage(code);
  await target.i18n.changeLanguage(code);
  try {
    await setAppLanguage(code);
  } catch (error) {
    console.error('Failed to set app language:', error);
    return;
  }
  await emitLanguageChanged(code);
}

// Another window changed the language; a page already in it does nothing.
export function receiveLanguageChange(code: string, target: LanguageTarget): void {
  console.log('[App] Language changed to:', code);
  if (target.i18n.language === code) return;
  void target.i18n.changeLanguage(code);
  target.setLanguage(code);
}

export const listenForLanguageChanges = (target: LanguageTarget) =>
  onLanguageChanged(({ lang }) => receiveLanguageChange(lang, target));
