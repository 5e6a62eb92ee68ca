import { describe, expect, test } from 'vitest';

import en from '../src/i18n/locales/en.json';
import { pageHarness } from './harness';
import { typeCodes } from './keys';

const SEQUENCE = ['Numpad7', 'Numpad3', 'Period', 'Equal', 'Numpad1', 'Digit9', 'Digit2', 'Numpad5', 'Digit0', 'Digit4'];

describe('developer mode', () => {
  const harness = pageHarness({ settingsFile: { onboarding_completed: true } });

  test('the sequence typed outside a text field turns it on, Escape turns it off', async () => {
    const { page } = await harness.openWindow('main');
    const activated = page.getByText(en.dev_mode.activated);
    const deactivated = page.getByText(en.dev_mode.deactivated);
    const type = (codes: string[]) => typeCodes(page, codes);

    await page.evaluate(() => document.body.append(document.createElement('textarea')));
    await page.locator('textarea').focus();
    await type(SEQUENCE);
    await page.locator('textarea').blur();
    expect(await activated.count()).toBe(0);

    await page.keyboard.press('Escape');
    await type([...SEQUENCE.slice(0, 4), 'KeyA', ...SEQUENCE.slice(4)]);
    expect(await activated.count()).toBe(0);
    expect(await deactivated.count()).toBe(0);

    await type(SEQUENCE);
    await expect.poll(() => activated.count()).toBe(1);
    await page.clock.runFor(3000);
    await expect.poll(() => activated.count()).toBe(0);

    await page.keyboard.press('Escape');
    await expect.poll(() => deactivated.count()).toBe(1);
  });
});
