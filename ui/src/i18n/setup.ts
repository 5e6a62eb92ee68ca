import i18next, { type BackendModule, type i18n, type ResourceKey } from 'i18next';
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

// Each language's table is a chunk of its own, loaded when a page first needs it: a page carries
// the language in use and the fallback, not all eleven.
const TABLE_LOADERS: Record<string, () => Promise<Table>> = Object.fromEntries(
  Object.entries(import.meta.glob<Table>('./locales/*.json', { import: 'default' })).map(([path, load]) => [
    path.replace(/^\.\/locales\/(.*)\.json$/, '$1'),
    load,
  ]),
);

// Gives i18next the tables as it asks for them. A code without a table of its own gets an empty
// one at once, so the lookup goes on to its base language and the fallback without retries.
const lazyTables: BackendModule = {
  type: 'backend',
  init() {},
  read(language, _namespace, done) {
    const load = TABLE_LOADERS[language];
    if (!load) return done(null, {});
    load().then(
      (table) => done(null, table as ResourceKey),
      (error: unknown) => done(String(error), false),
    );
  },
};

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

// One translation instance per page, ready once the tables it starts with have loaded. A code
// without a table of its own uses its base language's table (the part before "-") when there is
// one, then the fallback language (the region's). Tests may hand in the tables themselves.
export async function createTranslations(
  language: string,
  fallbackLanguage: string,
  tables?: Record<string, Table>,
): Promise<i18n> {
  const instance = i18next.createInstance();
  if (!tables) instance.use(lazyTables);
  await instance.use(initReactI18next).init({
    resources: tables && Object.fromEntries(Object.entries(tables).map(([code, table]) => [code, { translation: table }])),
    lng: language,
    fallbackLng: fallbackLanguage,
    // One namespace; keys are dotted paths and carry no namespace prefix.
    nsSeparator: false,
    interpolation: { escapeValue: false },
    returnEmptyString: true,
    returnNull: false,
  });
  return instance;
}
