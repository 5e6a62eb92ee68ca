// What the voice-settings section decides without the page: whether the cached copy is still
// trusted, and how an option of the service reads in the interface language.
import type { PolishModeOption } from '../../bridge/commands';
import type { ToviSettingCache } from '../../stores';

// The service owns these settings; a copy younger than this is shown without asking again.
export const CACHE_TRUST_MS = 300_000;

export const cacheIsFresh = (cache: ToviSettingCache, now: number): boolean =>
  cache.cachedAt > 0 && now - cache.cachedAt < CACHE_TRUST_MS && cache.polishModeOptions.length > 0;

const isChinese = (language: string) => language.startsWith('zh');

export const optionLabel = (option: PolishModeOption, language: string): string =>
  isChinese(language) ? option.configLabel : option.configLabelEn;

export interface OptionDescription {
  // The smaller second line of the button, when there is one.
  line: string | null;
  tooltip: string | null;
}

// A description is either plain text, shown only as a tooltip, or a JSON object with one text per
// language ("zh", "en"), shown as both when the language's text is non-empty.
export function optionDescription(description: string | null, language: string): OptionDescription {
  if (description === null) return { line: null, tooltip: null };
  let parsed: unknown;
  try {
    parsed = JSON.parse(description);
  } catch {
    return { line: null, tooltip: description };
  }
  if (parsed === null || typeof parsed !== 'object' || Array.isArray(parsed)) return { line: null, tooltip: description };
  const text = (parsed as Record<string, unknown>)[isChinese(language) ? 'zh' : 'en'];
  return typeof text === 'string' && text !== '' ? { line: text, tooltip: text } : { line: null, tooltip: null };
}
