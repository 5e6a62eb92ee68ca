// Sign-in and account: the browser sign-in with its pasted-code fallback, the link back, the
// user's profile and sign-out. Used by the settings page, the onboarding's sign-in step and the
// App root (the link listener, the profile sync).
export { ManualCodeEntry, type ManualCodeLook } from './manual-code-entry';
export { keepUserInfoInStep } from './session-actions';
export { useSignInLinkListener } from './link-listener';
export { useSettingsSignInRequests, useSignInScreen, type SignInScreenHandle } from './use-sign-in';
export type { SignInSource } from './sign-in-screen';
