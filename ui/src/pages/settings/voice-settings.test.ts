import { describe, expect, it } from 'vitest';

import type { PolishModeOption } from '../../bridge/commands';
import type { ToviSettingCache } from '../../stores';
import { cacheIsFresh, optionDescription, optionLabel } from './voice-settings';

const NOW = Date.parse('2026-03-14T01:30:00Z');

const option = (description: string | null): PolishModeOption => ({
  id: '7',
  configKey: 'polish',
  configLabel: '标准',
  configLabelEn: 'Standard',
  configValue: 'standard',
  defaultSelect: true,
  svgIcon: '',
  description,
  parentId: null,
  children: null,
});

describe('voice-settings cache', () => {
  const cache = (cachedAt: number, options: PolishModeOption[]): ToviSettingCache => ({
    polishMode: 'standard',
    polishModeOptions: options,
    hotwordCount: 0,
    enableSearch: true,
    cachedAt,
  });

  it.each([
    ['never cached', 0, true, false],
    ['cached 10 s ago', NOW - 10_000, true, true],
    ['cached 10 s ago without options', NOW - 10_000, false, false],
    ['cached 6 min ago', NOW - 360_000, true, false],
    ['cached 6 min ago without options', NOW - 360_000, false, false],
    ['cached exactly 300 s ago', NOW - 300_000, true, false],
  ])('%s: trusted %s', (_name, cachedAt, withOptions, fresh) => {
    expect(cacheIsFresh(cache(cachedAt, withOptions ? [option(null)] : []), NOW)).toBe(fresh);
  });
});

describe('polish option texts', () => {
  const both = JSON.stringify({ zh: '只修正错字', en: 'Fixes typos only' });

  it.each([
    ['JSON, English page', both, 'en', { line: 'Fixes typos only', tooltip: 'Fixes typos only' }],
    ['JSON, Chinese page', both, 'zh-CN', { line: '只修正错字', tooltip: '只修正错字' }],
    ['JSON, any other language reads English', both, 'ja', { line: 'Fixes typos only', tooltip: 'Fixes typos only' }],
    ['JSON with the language empty', JSON.stringify({ zh: '只修正错字', en: '' }), 'en', { line: null, tooltip: null }],
    ['JSON without the language', JSON.stringify({ zh: '只修正错字' }), 'en', { line: null, tooltip: null }],
    ['plain text', 'Fixes typos only', 'en', { line: null, tooltip: 'Fixes typos only' }],
    ['JSON that is no object', '"quoted"', 'en', { line: null, tooltip: '"quoted"' }],
    ['no description', null, 'en', { line: null, tooltip: null }],
  ])('%s', (_name, description, language, expected) => {
    expect(optionDescription(description, language)).toEqual(expected);
  });

  it.each([
    ['zh-CN', '标准'],
    ['zh', '标准'],
    ['en', 'Standard'],
    ['fr', 'Standard'],
  ])('a %s page labels the option %s', (language, label) => {
    expect(optionLabel(option(null), language)).toBe(label);
  });
});
