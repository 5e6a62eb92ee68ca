import i18next, { type i18n, type Resource } from 'i18next';
import { initReactI18next } from 'react-i18next';

// The interface languages, in the order the language selector lists them.
export const LANGUAGES = [
  { code: 'en', name: 'English' },
  { code: 'zh-CN', name: '简体中文' },
  { code: 'es', name: 'Español' },
  { code: 'hi', name: 'हिन्दी' },
  { code: 'ar', name: 'العربية' },
  { code: 'pt', name: 'Português' },
  { code: 'ru', name: 'Русский' },
  { code: 'ja', name: '日本語' },
  { code: 'de', name: 'Deutsch' },
  { code: 'fr', name: 'Français' },
  { code: 'ko', name: '한국어' },
] as const;

type Table = Record<string, unknown>;

// Every table of ./locales, by language code.
export const TABLES: Record<string, Table> = Object.fromEntries(
  Object.entries(import.meta.glob<Table>('./locales/*.json', { eager: true, import: 'default' })).map(
    ([path, table]) => [path.replace(/^\.\/locales\/(.*)\.json$/, '$1'), table],
  ),
);

// The stored language when there is one; the region's fallback otherwise.
export function startLanguage(readStoredLanguage: () => string | undefined, fallbackLanguage: string): string {
  try {
    const stored = readStoredLanguage();
    if (stored) return stored;
  } catch {
    // An unreadable store starts in the region's language.
  }
  return fallbackLanguage;
}

// One translation instance per page. A code without a table of its own uses its base language's
// table (the part before "-") when there is one, then the fallback language (the region's).
export function createTranslations(language: string, fallbackLanguage: string, tables: Record<string, Table> = TABLES): i18n {
  const resources: Resource = Object.fromEntries(
    Object.entries(tables).map(([code, table]) => [code, { translation: table }]),
  );
  const instance = i18next.createInstance();
  void instance.use(initReactI18next).init({
    resources,
    lng: language,
    fallbackLng: fallbackLanguage,
    initAsync: false,
    // One namespace; keys are dotted paths and carry no namespace prefix.
    nsSeparator: false,
    interpolation: { escapeValue: false },
    returnEmptyString: true,
    returnNull: false,
  });
  return instance;
}
