import { Info, KeyRound, Laptop, LoaderCircle, User, X } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import { ManualCodeEntry, useSettingsSignInRequests, useSignInScreen, type ManualCodeLook, type SignInScreenHandle } from '../../account';
import { useSettingsStore } from '../../stores';
import { SettingsSection } from './section-card';
import './account-section.css';

// The settings page's account section: who is signed in, Sign In / Sign Out, and the pasted-code
// box while a browser sign-in waits.
export function AccountSection() {
  const { t } = useTranslation();
  const apiKey = useSettingsStore((state) => state.server.apiKey);
  const user = useSettingsStore((state) => state.user);
  const screen = useSignInScreen({ source: 'settings', versionAsked: 'at-open', alertOnBlankCode: true });
  useSettingsSignInRequests(screen.startSignIn);

  return (
    <SettingsSection name="account" icon={<User size={16} aria-hidden="true" />} title={t('settings.account.title')}>
      <div className="settings-row">
        {apiKey ? <Who user={user} /> : <SignedOut />}
        {apiKey ? (
          <button type="button" className="account-button account-sign-out" onClick={() => void screen.signOut()}>
            {t('settings.account.sign_out')}
          </button>
        ) : (
          <SignInButton screen={screen} />
        )}
      </div>
      {screen.manualBoxShown && <ManualCodeBox screen={screen} />}
    </SettingsSection>
  );
}

function Who({ user }: { user: { name: string | null; email: string | null } | null }) {
  const { t } = useTranslation();
  if (!user) {
    return (
      <div className="account-text" aria-busy="true" data-account="loading">
        <span className="account-placeholder" />
        <span className="account-placeholder account-placeholder-short" />
      </div>
    );
  }
  const name = user.name || t('settings.account.default_user');
  return (
    <div className="account-text" data-account="signed-in">
      <span className="account-name" title={name}>
        {name}
      </span>
      {user.email && <span className="account-detail">{user.email}</span>}
    </div>
  );
}

function SignedOut() {
  const { t } = useTranslation();
  return (
    <div className="account-text" data-account="signed-out">
      <span className="account-name">{t('settings.account.not_connected')}</span>
      <span className="account-detail">{t('settings.account.link_hint')}</span>
    </div>
  );
}

function SignInButton({ screen }: { screen: SignInScreenHandle }) {
  const { t } = useTranslation();
  if (!screen.connecting) {
    return (
      <button type="button" className="account-button account-sign-in" onClick={() => void screen.startSignIn()}>
        {t('settings.account.sign_in')}
      </button>
    );
  }
  return (
    <button type="button" className="account-button account-connecting" onClick={screen.cancelSignIn}>
      <LoaderCircle className="account-spin" size={14} aria-hidden="true" />
      {t('settings.account.connecting')}
      <X size={14} aria-hidden="true" />
    </button>
  );
}

// The settings page's look of the entry: a key icon in a bordered field, the button in the section's style.
const CODE_LOOK: ManualCodeLook = {
  field: 'account-code',
  confirm: 'account-button account-confirm',
  spinner: 'account-spin',
  iconSize: 14,
  fieldIcon: <KeyRound size={14} aria-hidden="true" />,
  verifyingLabel: true,
};

function ManualCodeBox({ screen }: { screen: SignInScreenHandle }) {
  const { t } = useTranslation();
  return (
    <div className="account-manual" data-account="manual-code">
      <div className="account-manual-heading">
        <Laptop size={18} aria-hidden="true" />
        <div>
          <div className="account-name">{t('settings.account.manual_auth_title')}</div>
          <div className="account-detail">{t('settings.account.manual_auth_subtitle')}</div>
        </div>
      </div>
      <div className="account-manual-entry">
        <ManualCodeEntry screen={screen} look={CODE_LOOK} />
      </div>
      <p className="account-hint">
        <Info size={14} aria-hidden="true" />
        {t('settings.account.manual_auth_hint')}
      </p>
    </div>
  );
}
