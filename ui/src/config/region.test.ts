import { afterEach, describe, expect, it, vi } from 'vitest';

import { REGION, regionConfig, regionConfigOf } from './region';
import { BUILT_SITE_BASE_URL, siteUrl } from './site-url';

afterEach(() => vi.unstubAllGlobals());

describe('site URL and region', () => {
  it('uses the built site unless the page metadata names one', () => {
    expect(siteUrl()).toBe(BUILT_SITE_BASE_URL);
    vi.stubGlobal('window', { __tovi_bridge: { siteUrl: 'http://127.0.0.1:4173' } });
    expect(siteUrl()).toBe('http://127.0.0.1:4173');
    expect(regionConfig()).toMatchObject({
      termsUrl: 'http://127.0.0.1:4173/qorn-user-policy',
      privacyUrl: 'http://127.0.0.1:4173/qorn-private-policy',
    });
  });

  it('builds "cn"; "global" is data with its own scheme, project and fallback', () => {
    expect(REGION).toBe('cn');
    expect(regionConfig()).toEqual({
      appName: 'Palvex Tovi',
      brandName: 'Qorn Tovi',
      termsUrl: `${BUILT_SITE_BASE_URL}/qorn-user-policy`,
      privacyUrl: `${BUILT_SITE_BASE_URL}/qorn-private-policy`,
      loginName: 'onboarding.login.palvex_login',
      signInScheme: 'qorn-tovi',
      projectName: 'palvex-tovi',
      fallbackLanguage: 'zh-CN',
    });
    expect(regionConfigOf('global')).toMatchObject({
      appName: 'ToviMark',
      loginName: 'onboarding.login.tovimark_login',
      signInScheme: 'tovimark',
      projectName: 'tovimark',
      fallbackLanguage: 'en',
    });
  });
});
