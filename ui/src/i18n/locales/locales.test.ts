import { describe, expect, it } from 'vitest';
import en from './en.json';

type Text = string | string[];
interface Table {
  [member: string]: Text | Table;
}

// Every table in this folder, by language code; en is the reference the others are held to.
const tables: Record<string, Table> = Object.fromEntries(
  Object.entries(import.meta.glob<Table>('./*.json', { eager: true, import: 'default' })).map(
    ([path, table]) => [path.replace(/^\.\/(.*)\.json$/, '$1'), table],
  ),
);

const NAMESPACE_SIZES: [string, number][] = [
  ['common', 12], ['home', 48], ['tutorial', 11], ['result', 4], ['toast', 6], ['modal', 3],
  ['recording_limit', 5], ['indicator', 5], ['onboarding', 182], ['settings', 104], ['hotwords', 23],
  ['dev_mode', 4], ['history', 14], ['errors', 6], ['server', 2], ['feature_tip', 7], ['feedback', 16],
];
const TOTAL_KEYS = 452;
const LIST_KEY = 'tutorial.tips.list';
const LIST_LENGTH = 4;

// These languages put the verb after the key names, so the whole shortcut sentence sits in the
// `_suffix` key and the prefix, shown before the key caps, is empty.
const VERB_LAST_LANGUAGES = ['hi', 'ja', 'de', 'ko'];
const SHORTCUT_PREFIXES = ['feature_tip.shortcut_hint.hold', 'feature_tip.shortcut_hint.press'];
// The voice settings tip is shown in English in every language but the two it was written in.
const ENGLISH_EVERYWHERE_BUT = ['en', 'zh-CN'];
const VOICE_SETTINGS_TIP = ['title', 'desc', 'action'].map((member) => `feature_tip.voice_settings.${member}`);
const UPDATE_BODY_KEY = 'settings.updates.found_new_version_body';
// Right-to-left texts sit in left-to-right pages, so each carries its own direction: the whole text in
// a right-to-left isolate, and each named value in a first-strong isolate of its own (a hotkey or a
// version number keeps its order whatever surrounds it).
const RIGHT_TO_LEFT_LANGUAGES = ['ar'];
const RIGHT_TO_LEFT_LETTER = /[\u0590-\u08ff]/;
const RLI = '\u2067';
const FSI = '\u2068';
const PDI = '\u2069';
const ISOLATED_VALUE = new RegExp(`${FSI}{{[^{}]*}}${PDI}`, 'g');

function flatten(table: Table, prefix = ''): [string, Text][] {
  return Object.entries(table).flatMap(([member, value]): [string, Text][] =>
    typeof value === 'string' || Array.isArray(value)
      ? [[prefix + member, value]]
      : flatten(value, `${prefix}${member}.`),
  );
}

const strings = (text: Text) => (Array.isArray(text) ? text : [text]);
const namedValues = (text: Text) =>
  strings(text).flatMap((s) => [...s.matchAll(/{{\s*([^{}\s,]+)[^{}]*}}/g)].map((m) => m[1])).sort();
const tags = (text: Text) =>
  strings(text).flatMap((s) => [...s.matchAll(/<\/?[A-Za-z0-9]+\s*\/?>/g)].map((m) => m[0].replace(/\s/g, ''))).sort();

const reference = flatten(en as Table);
const enTexts = new Map(reference);

describe('the en table', () => {
  it('holds the namespaces in order with their number of keys', () => {
    expect(Object.keys(en)).toEqual(NAMESPACE_SIZES.map(([namespace]) => namespace));
    const sizes = Object.entries(en as Table).map(([namespace, members]) => [
      namespace,
      typeof members === 'string' || Array.isArray(members) ? 1 : flatten(members).length,
    ]);
    expect(sizes).toEqual(NAMESPACE_SIZES);
    expect(reference).toHaveLength(TOTAL_KEYS);
  });
});

describe.each(Object.keys(tables))('the %s table', (language) => {
  const table = flatten(tables[language] ?? {});
  const texts = new Map(table);

  it("has en's keys in en's order", () => {
    expect(table.map(([key]) => key)).toEqual(reference.map(([key]) => key));
  });

  it('keeps the named values and tags of every key', () => {
    const differing = reference.flatMap(([key, enText]) => {
      const text = texts.get(key);
      if (text === undefined) return [];
      const found = { namedValues: namedValues(text), tags: tags(text) };
      const expected = { namedValues: namedValues(enText), tags: tags(enText) };
      return JSON.stringify(found) === JSON.stringify(expected) ? [] : [{ key, found, expected }];
    });
    expect(differing).toEqual([]);
  });

  it('holds tutorial.tips.list as a list of four texts', () => {
    const list = texts.get(LIST_KEY);
    expect(Array.isArray(list)).toBe(true);
    expect(list).toHaveLength(LIST_LENGTH);
  });

  it('has a text in every other key, empty only where the language allows it', () => {
    const wrong = table
      .filter(([key, text]) =>
        Array.isArray(text)
          ? key !== LIST_KEY || text.some((s) => typeof s !== 'string' || s === '')
          : typeof text !== 'string' || (text === '' && !emptyAllowed(key)),
      )
      .map(([key]) => key);
    expect(wrong).toEqual([]);
  });

  it('leaves the shortcut tip prefixes empty exactly when the verb comes last', () => {
    const expectEmpty = VERB_LAST_LANGUAGES.includes(language);
    for (const key of SHORTCUT_PREFIXES) expect(texts.get(key) === '', key).toBe(expectEmpty);
  });

  it.runIf(!ENGLISH_EVERYWHERE_BUT.includes(language))('shows the voice settings tip in English', () => {
    for (const key of VOICE_SETTINGS_TIP) expect(texts.get(key), key).toBe(enTexts.get(key));
  });

  it('keeps the blank line between the update question and its body', () => {
    const body = texts.get(UPDATE_BODY_KEY) as string;
    expect(body.match(/\n/g)).toHaveLength(2);
    expect(body).toMatch(/\n\n[^\n]*{{body}}/);
  });

  it.runIf(RIGHT_TO_LEFT_LANGUAGES.includes(language))('isolates its texts and their named values', () => {
    const unmarked = table
      .flatMap(([key, text]) => strings(text).map((s): [string, string] => [key, s]))
      .filter(([, s]) => RIGHT_TO_LEFT_LETTER.test(s))
      .filter(([, s]) => {
        const isolated = s.startsWith(RLI) && s.endsWith(PDI);
        const bareValue = s.replace(ISOLATED_VALUE, '').includes('{{');
        return !isolated || bareValue;
      })
      .map(([key]) => key);
    expect(unmarked).toEqual([]);
  });

  function emptyAllowed(key: string) {
    return VERB_LAST_LANGUAGES.includes(language) && SHORTCUT_PREFIXES.includes(key);
  }
});
