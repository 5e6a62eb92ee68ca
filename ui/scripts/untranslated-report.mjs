// Lists, per language, the texts that are still the same as en's, to catch forgotten translations.
// A report, not a test: a word two languages share ("Audio") is rightly identical, and only a person
// can tell. Run: node scripts/untranslated-report.mjs
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const LOCALES = join(dirname(fileURLToPath(import.meta.url)), '../src/i18n/locales');
const REFERENCE = 'en';
// Texts every language keeps as en has them.
const KEPT_IN_ENGLISH = new Set([
  'feature_tip.voice_settings.title',
  'feature_tip.voice_settings.desc',
  'feature_tip.voice_settings.action',
  'home.play_button.wav',
  'home.play_button.ogg',
]);
// Names (a product, a key) that read the same in every language.
const NAMES = new Set([
  'onboarding.v2.login.brand_name',
  'onboarding.try.wechat',
  'onboarding.v2.command.wechat',
  'onboarding.hotkey.keys.Globe',
]);
// Sample sentences in a language of their own, the same in every table: the multilingual samples and
// the German sentence the "ask" exercise translates.
const isSample = (key) =>
  key.startsWith('onboarding.v2.multilingual.dialect_texts.') ||
  key === 'onboarding.try.examples.ask_initial_text';

function flatten(table, prefix = '') {
  return Object.entries(table).flatMap(([member, value]) =>
    typeof value === 'string' || Array.isArray(value)
      ? [[prefix + member, value]]
      : flatten(value, `${prefix}${member}.`),
  );
}

const read = (language) => flatten(JSON.parse(readFileSync(join(LOCALES, `${language}.json`), 'utf8')));
const reference = new Map(read(REFERENCE));
const languages = readdirSync(LOCALES)
  .filter((file) => file.endsWith('.json'))
  .map((file) => file.slice(0, -'.json'.length))
  .filter((language) => language !== REFERENCE)
  .sort();

let total = 0;
for (const language of languages) {
  const same = read(language).filter(
    ([key, text]) =>
      !KEPT_IN_ENGLISH.has(key) &&
      !NAMES.has(key) &&
      !isSample(key) &&
      JSON.stringify(text) === JSON.stringify(reference.get(key)),
  );
  total += same.length;
  console.log(`${language}: ${same.length} ${same.length === 1 ? 'text' : 'texts'} as in en`);
  for (const [key, text] of same) console.log(`  ${key}: ${JSON.stringify(text)}`);
}
console.log(`total: ${total}`);
