import { useTranslation } from 'react-i18next';

import { UpdatesSection } from '../../updates';
import { AccountSection } from './account-section';

// Stands in until its own issue builds the page; the account section comes first there too.
export function SettingsPage() {
  const { t } = useTranslation();
  return (
    <main data-page="settings">
      <h1>{t('settings.title')}</h1>
      <AccountSection />
      <UpdatesSection />
    </main>
  );
}
