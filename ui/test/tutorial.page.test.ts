import { describe, expect, test } from 'vitest';

import en from '../src/i18n/locales/en.json';
import zh from '../src/i18n/locales/zh-CN.json';
import { pageHarness } from './harness';

describe('tutorial', () => {
  const harness = pageHarness({ settingsFile: { onboarding_completed: true } });

  test('shows the steps and the tip list, follows a language change and goes back home', async () => {
    const { page, core } = await harness.openWindow('main', '/tutorial');
    const tips = page.locator('.tutorial-tips li');
    await expect.poll(() => tips.allTextContents()).toEqual(en.tutorial.tips.list);
    expect(await page.locator('.tutorial-step h2').allTextContents()).toEqual(
      ['1', '2', '3', '4'].map((n) => en.tutorial.steps[n as '1'].title),
    );

    await core.emit('language-changed', { lang: 'zh-CN' });
    await expect.poll(() => tips.allTextContents()).toEqual(zh.tutorial.tips.list);
    expect(await page.locator('.tutorial h1').textContent()).toBe('使用指南');

    await page.getByRole('button', { name: zh.common.back }).click();
    await expect.poll(() => new URL(page.url()).pathname).toBe('/');
  });
});
