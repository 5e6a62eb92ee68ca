import type { Page, Route } from 'playwright-core';
import { describe, expect, test } from 'vitest';

import en from '../src/i18n/locales/en.json';
import { pageHarness } from './harness';

// A 24-bit uncompressed BMP of one colour.
function bmp(width: number, height: number): Buffer {
  const row = Math.ceil((width * 3) / 4) * 4;
  const file = Buffer.alloc(54 + row * height, 0x80);
  file.write('BM', 0, 'ascii');
  file.writeUInt32LE(file.length, 2);
  file.writeUInt32LE(54, 10);
  file.writeUInt32LE(40, 14);
  file.writeInt32LE(width, 18);
  file.writeInt32LE(height, 22);
  file.writeUInt16LE(1, 26);
  file.writeUInt16LE(24, 28);
  file.writeUInt32LE(0, 30);
  return file;
}

const pictures = (count: number, width = 40, height = 30) =>
  Array.from({ length: count }, (_, i) => ({ name: `shot${i}.bmp`, mimeType: 'image/bmp', buffer: bmp(width, height) }));

async function openFeedback(page: Page) {
  await page.getByRole('button', { name: en.settings.about.feedback }).click();
  return page.getByRole('dialog');
}

describe('app feedback', () => {
  const harness = pageHarness({ settingsFile: { onboarding_completed: true } });

  test('takes only the free places of a pick and shrinks a large picture', async () => {
    const { page } = await harness.openWindow('main', '/settings');
    const dialog = await openFeedback(page);
    const picker = dialog.locator('input[type="file"]');
    const thumbnails = dialog.locator('.feedback-shot img');
    await picker.setInputFiles([{ name: 'wide.bmp', mimeType: 'image/bmp', buffer: bmp(1200, 100) }, ...pictures(1)]);
    await expect.poll(() => thumbnails.count()).toBe(2);
    expect(await thumbnails.first().evaluate((img: HTMLImageElement) => [img.naturalWidth, img.naturalHeight])).toEqual([
      1024, 85,
    ]);
    expect(await thumbnails.first().getAttribute('src')).toMatch(/^data:image\/jpeg;base64,/);

    await picker.setInputFiles(pictures(7));
    await expect.poll(() => thumbnails.count()).toBe(5);
    expect(await dialog.getByRole('button', { name: en.feedback.add_screenshot }).count()).toBe(0);
    expect(await dialog.getByRole('button', { name: en.feedback.submit }).isDisabled()).toBe(true);
  });

  test('a failed upload holds the report back until every picture has an address', async () => {
    const { page, core } = await harness.openWindow('main', '/settings');
    const uploads: number[] = [];
    let next = 0;
    await page.route('**/api/uploadImage', (route: Route) => {
      const n = ++next;
      uploads.push(n);
      const failing = n === 2;
      return route.fulfill({
        status: failing ? 500 : 200,
        headers: { 'access-control-allow-origin': '*', 'content-type': 'application/json' },
        body: JSON.stringify({ errCode: 0, data: `img${n}.jpg` }),
      });
    });
    const dialog = await openFeedback(page);
    await dialog.getByPlaceholder(en.feedback.app_description_placeholder).fill('the pill hides');
    await dialog.locator('input[type="file"]').setInputFiles(pictures(3));
    await expect.poll(() => dialog.locator('.feedback-shot').count()).toBe(3);

    await dialog.getByRole('button', { name: en.feedback.submit }).click();
    await page.getByText(en.server.error_generic).waitFor();
    // The three uploads run side by side, so which picture got the failing answer is not fixed.
    const marks = await dialog
      .locator('.feedback-shot')
      .evaluateAll((shots) => shots.map((shot) => shot.classList.contains('feedback-shot-failed')));
    expect(marks.filter(Boolean)).toHaveLength(1);
    const feedbackReports = () => core.calls('report_event').filter((call) => call.args.eventName === 'tovi_feedback');
    expect(feedbackReports()).toEqual([]);

    await dialog.getByRole('button', { name: en.feedback.submit }).click();
    await dialog.getByText(en.feedback.app_success).waitFor();
    expect(uploads).toEqual([1, 2, 3, 4]);
    const images = JSON.parse(String(feedbackReports()[0]!.args.text)).images as string[];
    const names = images.map((address) => address.split('/').at(-1));
    expect(new Set(names)).toEqual(new Set(['img1.jpg', 'img3.jpg', 'img4.jpg']));
    expect(names.indexOf('img4.jpg')).toBe(marks.indexOf(true));
    await page.clock.runFor(1500);
    await expect.poll(() => dialog.count()).toBe(0);
  });
});
