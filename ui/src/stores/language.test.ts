import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { emitLanguageChanged } from '../bridge/app-events';
import { setAppLanguage } from '../bridge/commands';
import { changeLanguage, receiveLanguageChange, type LanguageTarget } from './language';

vi.mock('../bridge/commands', () => ({ setAppLanguage: vi.fn() }));
vi.mock('../bridge/app-events', () => ({ emitLanguageChanged: vi.fn(async () => {}), onLanguageChanged: vi.fn() }));

function target(language: string) {
  const steps: string[] = [];
  const page: LanguageTarget = {
    i18n: {
      language,
      changeLanguage: vi.fn(async (code?: string) => {
        steps.push(`page ${code}`);
        page.i18n.language = code!;
        return ((key: string) => key) as never;
      }),
    },
    setLanguage: vi.fn((code: string) => void steps.push(`store ${code}`)),
  };
  return { page, steps };
}

beforeEach(() => {
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => vi.clearAllMocks());

describe('changing the language', () => {
  it('stores, switches the page, tells the core and then every window', async () => {
    const { page, steps } = target('en');
    vi.mocked(setAppLanguage).mockImplementation(async (code) => {
      steps.push(`core ${code}`);
      return null;
    });
    vi.mocked(emitLanguageChanged).mockImplementation(async (code) => void steps.push(`event ${code}`));
    await changeLanguage('zh-CN', page);
    expect(steps).toEqual(['store zh-CN', 'page zh-CN', 'core zh-CN', 'event zh-CN']);
  });

  it('sends no event when the core refuses, and keeps the page and store in the new language', async () => {
    const { page, steps } = target('en');
    vi.mocked(setAppLanguage).mockRejectedValue('Unsupported language: xx');
    await changeLanguage('fr', page);
    expect(steps).toEqual(['store fr', 'page fr']);
    expect(emitLanguageChanged).not.toHaveBeenCalled();
    expect(console.error).toHaveBeenCalledWith('Failed to set app language:', 'Unsupported language: xx');
  });
});

describe('receiving a change', () => {
  it.each([
    ['another language switches page and store', 'en', 'ja', ['page ja', 'store ja']],
    ['the current language does nothing', 'ja', 'ja', []],
  ])('%s', (_name, current, received, expected) => {
    const { page, steps } = target(current);
    receiveLanguageChange(received, page);
    expect(steps).toEqual(expected);
    expect(console.log).toHaveBeenCalledWith('[App] Language changed to:', received);
  });
});
