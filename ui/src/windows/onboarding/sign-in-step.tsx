import { Globe, LoaderCircle, X } from 'lucide-react';
import { useEffect, type MouseEvent, type ReactNode } from 'react';
import { Trans, useTranslation } from 'react-i18next';

import { ManualCodeEntry, useSignInScreen, type ManualCodeLook, type SignInScreenHandle } from '../../account';
import { openUrl } from '../../bridge/plugins/opener';
import { regionConfig } from '../../config/region';
import { settings, useSettingsStore } from '../../stores';
import { CenteredLayout, type StepProps } from './step-layouts';
import './sign-in-step.css';

// Step 1: the browser sign-in (or a pasted code). It passes by itself as soon as the store holds a
// session, from this screen, from the main window's link, or from before the page opened.
export function SignInStep({ next }: StepProps) {
  const { t } = useTranslation();
  const signedIn = useSettingsStore((state) => Boolean(state.server.apiKey));
  const screen = useSignInScreen({ source: 'onboarding', versionAsked: 'at-press', alertOnBlankCode: false, onSignedIn: next });

  // Signed in before the step opened; later sessions arrive through onSignedIn.
  useEffect(() => {
    if (settings.store.getState().server.apiKey) void next();
  }, []);

  const { termsUrl, privacyUrl, loginName } = regionConfig();
  const label = t(loginName);
  // Signed in but still here: the flag could not be written. The button tries that again rather
  // than starting another sign-in.
  const press = signedIn ? () => void next() : () => void screen.startSignIn();

  return (
    <CenteredLayout>
      <div className="sign-in-step">
        <h1 className="onboarding-title onboarding-fade" style={{ animationDelay: '0.1s' }}>
          {t('onboarding.v2.login.title_main')}
        </h1>
        <p className="onboarding-description onboarding-fade" style={{ animationDelay: '0.2s' }}>
          <Trans
            i18nKey="onboarding.v2.login.desc_main"
            components={{ bold: <strong className="sign-in-highlight" />, underline: <span className="sign-in-underline" /> }}
          />
        </p>
        {screen.connecting ? (
          <ConnectingPill label={label} onCancel={screen.cancelSignIn} />
        ) : (
          <button type="button" className="sign-in-button" onClick={press}>
            <Globe size={20} aria-hidden="true" />
            {label}
          </button>
        )}
        {screen.connecting && screen.manualBoxShown && <CodeBox screen={screen} />}
      </div>
      <p className="sign-in-terms">
        <Trans
          i18nKey="onboarding.login.terms_hint"
          components={{ terms: <ExternalLink url={termsUrl} />, privacy: <ExternalLink url={privacyUrl} /> }}
        />
      </p>
    </CenteredLayout>
  );
}

function ConnectingPill({ label, onCancel }: { label: string; onCancel(): void }) {
  const { t } = useTranslation();
  return (
    <div className="sign-in-button sign-in-connecting" data-sign-in="connecting" aria-busy="true">
      <LoaderCircle className="sign-in-spin" size={20} aria-hidden="true" />
      {label}
      <button type="button" className="sign-in-cancel" aria-label={t('common.cancel')} onClick={onCancel}>
        <X size={14} aria-hidden="true" />
      </button>
    </div>
  );
}

// The step's look of the entry: a tall rounded field and a dark button under it.
const CODE_LOOK: ManualCodeLook = { field: 'sign-in-code-field', confirm: 'sign-in-code-confirm', spinner: 'sign-in-spin', iconSize: 16 };

function CodeBox({ screen }: { screen: SignInScreenHandle }) {
  const { t } = useTranslation();
  return (
    <div className="sign-in-code" data-sign-in="manual-code">
      <p className="sign-in-code-subtitle">{t('settings.account.manual_auth_subtitle')}</p>
      <ManualCodeEntry screen={screen} look={CODE_LOOK} submitOnEnter />
    </div>
  );
}

// A marked part of a translated text that opens a page of the site in the browser.
function ExternalLink({ url, children }: { url: string; children?: ReactNode }) {
  const open = (event: MouseEvent) => {
    event.preventDefault();
    openUrl(url).catch((error: unknown) => console.error('[OnboardingV2] Failed to open link:', error));
  };
  return (
    <a href={url} onClick={open}>
      {children}
    </a>
  );
}
