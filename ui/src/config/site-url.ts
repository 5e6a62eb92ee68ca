import { siteUrlOverride } from '../bridge/core';

// The maker's web site, fixed by the build (TOVI_SITE_BASE_URL).
export const BUILT_SITE_BASE_URL: string = __TOVI_SITE_BASE_URL__;

// The site every use of it goes to: the API base URL the core is given, the sign-in, terms and privacy
// pages, usage reports. A test run of the program may point it at a site on this computer.
export function siteUrl(): string {
  return siteUrlOverride() ?? BUILT_SITE_BASE_URL;
}
