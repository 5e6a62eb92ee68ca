import { describe, expect, it } from 'vitest';

import en from '../../i18n/locales/en.json';
import { diagnosticsText, folderOf, quoted40, tone } from './debug-figures';
import { keyCapText } from './key-cap';
import { relativeTime } from './relative-time';

process.env.TZ = 'Asia/Shanghai';

const t = (key: string) => key.split('.').reduce<unknown>((node, part) => (node as Record<string, unknown>)[part], en) as string;

describe('relative time', () => {
  const now = new Date('2026-03-14T09:30:00+08:00');
  const at = (local: string) => new Date(`${local}+08:00`).getTime();

  it.each([
    ['30 seconds ago', now.getTime() - 30_000, 'just now'],
    ['a time in the future', now.getTime() + 300_000, 'just now'],
    ['59 minutes ago', now.getTime() - 59 * 60_000, '59m ago'],
    ['23 hours ago', now.getTime() - 23 * 3_600_000, '23h ago'],
    ['30 hours ago, on yesterday\'s date', now.getTime() - 30 * 3_600_000, 'Yesterday 03:30 AM'],
    ['three calendar days ago', at('2026-03-11T20:00:00'), '3d ago'],
    ['eight days ago', at('2026-03-06T09:30:00'), '3/6, 09:30 AM'],
    ['last year', at('2025-12-31T23:00:00'), '12/31/2025, 11:00 PM'],
  ])('%s', (_name, timestamp, expected) => {
    expect(relativeTime(timestamp, now, t, 'en-US')).toBe(expected);
  });

  it('counts calendar days from local midnight, not 24-hour spans', () => {
    const earlyMorning = new Date('2026-03-14T00:30:00+08:00');
    expect(relativeTime(at('2026-03-12T23:30:00'), earlyMorning, t, 'en-US')).toBe('2d ago');
  });
});

describe('key cap', () => {
  it.each([
    [{ key: 'Right Alt', modifiers: [] }, 'Right Alt'],
    [{ key: 'Space', modifiers: ['Left Ctrl'] }, 'Left Ctrl+Space'],
    [{ key: '', modifiers: ['Ctrl', 'Shift'] }, 'Ctrl+Shift'],
    [{ key: 'Globe', modifiers: [] }, 'Fn'],
    [{ key: 'A', modifiers: ['Globe'] }, 'Fn+A'],
    [{ key: null, modifiers: null }, ''],
  ])('%o shows %s', (shortcut, text) => {
    expect(keyCapText(shortcut)).toBe(text);
  });
});

describe('developer panel figures', () => {
  it.each([
    [499, 'green'],
    [500, 'yellow'],
    [1499, 'yellow'],
    [1500, 'red'],
  ] as const)('an upload of %i ms is %s', (ms, expected) => {
    expect(tone(ms, 500, 1500)).toBe(expected);
  });

  it('cuts long texts at 40 characters', () => {
    expect([quoted40('a'.repeat(40)), quoted40('b'.repeat(41))]).toEqual([`"${'a'.repeat(40)}"`, `"${'b'.repeat(40)}..."`]);
  });

  it.each([
    ['C:\\Users\\me\\logs\\tovi-debug.log', 'C:\\Users\\me\\logs'],
    ['/home/me/.local/share/tovi/logs/tovi-debug.log', '/home/me/.local/share/tovi/logs'],
  ])('the log folder of %s', (path, folder) => {
    expect(folderOf(path)).toBe(folder);
  });

  it('writes the diagnostics block with labels padded to 17', () => {
    const text = diagnosticsText({
      pcm_duration_ms: 2000,
      ogg_duration_ms: 1980,
      diff_ms: 20,
      diff_ratio_percent: '1.0',
      sample_rate: 48000,
      channels: 1,
      sample_count: 96000,
      ogg_size_bytes: 8123,
      wav_size_estimate: 192044,
      has_mismatch: false,
    });
    expect(text.split('\n')).toEqual([
      'Audio Duration Diagnostics',
      '========================',
      'PCM Duration:    2000ms',
      'OGG Duration:    1980ms',
      'Difference:      20ms (1.0%)',
      'Mismatch:        no',
      'Sample Rate:     48000Hz',
      'Channels:        1',
      'Sample Count:    96000',
      'OGG Size:        8123 bytes',
      'WAV Size (est):  192044 bytes',
    ]);
  });
});
