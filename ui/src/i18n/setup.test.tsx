import { renderToStaticMarkup } from 'react-dom/server';
import { Trans } from 'react-i18next';
import { describe, expect, it } from 'vitest';

import { createTranslations, startLanguage } from './setup';

describe('lookup', () => {
  const tables = {
    en: { a: { empty: '', text: 'English', named: 'Hi {{name}}' } },
    'zh-CN': { a: { empty: '非空', text: '中文', only_zh: '只有中文' } },
    pt: { a: { text: 'Português' } },
  };

  it.each([
    ['an empty text stays empty', 'en', 'a.empty', ''],
    ['a key only the fallback has', 'en', 'a.only_zh', '只有中文'],
    ['a regional code uses its base table', 'pt-BR', 'a.text', 'Português'],
    ['a key the base table lacks falls back to zh-CN', 'pt-BR', 'a.empty', '非空'],
    ['a language without a table uses zh-CN', 'ja', 'a.text', '中文'],
    ['a key no table has shows the key', 'en', 'a.nowhere', 'a.nowhere'],
  ])('%s', async (_name, language, key, expected) => {
    expect((await createTranslations(language, 'zh-CN', tables)).t(key)).toBe(expected);
  });

  it('inserts named values unescaped and leaves a missing one in place', async () => {
    const { t } = await createTranslations('en', 'zh-CN', tables);
    expect(t('a.named', { name: '<b>&"' })).toBe('Hi <b>&"');
    expect(t('a.named')).toBe('Hi {{name}}');
    expect(t('a.nowhere', { defaultValue: 'given' })).toBe('given');
  });

  it('gives tutorial.tips.list as a list and counts without plural forms', async () => {
    const { t } = await createTranslations('en', 'zh-CN');
    expect(t('tutorial.tips.list', { returnObjects: true })).toEqual([
      'Use a quiet environment for better accuracy',
      'Speak at a normal pace, not too fast',
      'Make sure your microphone is properly configured',
      'Keep recordings under 30 seconds for best performance',
    ]);
    expect(t('settings.tovi.hotwords_count', { count: 1 })).toBe('1 terms');
    expect((await createTranslations('zh-CN', 'zh-CN')).t('home.status.ready', { appName: 'Palvex Tovi' })).toBe('Palvex Tovi 已就绪');
  });

  it('puts the page elements in place of named and numbered tags', async () => {
    const i18n = await createTranslations('en', 'zh-CN');
    const html = renderToStaticMarkup(
      <Trans i18n={i18n} i18nKey="onboarding.login.terms_hint" components={{ terms: <a href="/t" />, privacy: <a href="/p" /> }} />,
    );
    expect(html).toBe(
      'By signing in, you agree to our <a href="/t">Terms of Service</a> and <a href="/p">Privacy Policy</a>',
    );
    const numbered = renderToStaticMarkup(
      <Trans i18n={i18n} i18nKey="onboarding.v2.dictation.instruction" values={{ hotkey: 'Right Alt' }} components={[<kbd />]} />,
    );
    expect(numbered).toBe('Hold the hotkey <kbd>Right Alt</kbd>, start speaking');
  });
});

describe('tables loaded on demand', () => {
  it('starts with the language in use, its base and the fallback, and loads another when switched to', async () => {
    const i18n = await createTranslations('pt-BR', 'zh-CN');
    const loaded = () => ['en', 'zh-CN', 'pt', 'fr'].filter((code) => i18n.hasResourceBundle(code, 'translation'));
    expect(loaded()).toEqual(['zh-CN', 'pt']);
    expect(i18n.t('common.close')).toBe('Fechar');
    await i18n.changeLanguage('fr');
    expect(loaded()).toEqual(['zh-CN', 'pt', 'fr']);
    expect(i18n.t('common.close')).toBe('Fermer');
  });
});

describe('start language', () => {
  it.each<[string, () => string | undefined, string]>([
    ['the stored language', () => 'fr', 'fr'],
    ['an empty store: the region fallback', () => '', 'zh-CN'],
    ['an unreadable store: the region fallback', () => { throw new Error('no store'); }, 'zh-CN'],
  ])('%s', (_name, read, expected) => {
    expect(startLanguage(read, 'zh-CN')).toBe(expected);
  });
});
