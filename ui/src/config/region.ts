import { siteUrl } from './site-url';

export type RegionId = 'cn' | 'global';

export interface RegionConfig {
  appName: string;
  brandName: string;
  termsUrl: string;
  privacyUrl: string;
  // Translation key of the onboarding's sign-in button.
  loginName: string;
  // Scheme of the browser sign-in's return link.
  signInScheme: string;
  // Project name of the usage reports.
  projectName: string;
  fallbackLanguage: string;
}

// This build's region; "global" is carried as data only.
export const REGION: RegionId = 'cn';

const GLOBAL_SITE_URL = 'https://www.tovimark.invalid';

export function regionConfigOf(region: RegionId): RegionConfig {
  if (region === 'global') {
    return {
      appName: 'ToviMark',
      brandName: 'ToviMark',
      termsUrl: `${GLOBAL_SITE_URL}/terms`,
      privacyUrl: `${GLOBAL_SITE_URL}/privacy`,
      loginName: 'onboarding.login.tovimark_login',
      signInScheme: 'tovimark',
      projectName: 'tovimark',
      fallbackLanguage: 'en',
    };
  }
  return {
    appName: 'Palvex Tovi',
    brandName: 'Qorn Tovi',
    termsUrl: `${siteUrl()}/qorn-user-policy`,
    privacyUrl: `${siteUrl()}/qorn-private-policy`,
    loginName: 'onboarding.login.palvex_login',
    signInScheme: 'qorn-tovi',
    projectName: 'palvex-tovi',
    fallbackLanguage: 'zh-CN',
  };
}

// The entry of the built region; read when needed, since the site URL comes from the page's metadata.
export function regionConfig(): RegionConfig {
  return regionConfigOf(REGION);
}
