import { useTranslation } from 'react-i18next';

// Stands in until its own issue builds the page.
export function SettingsPage() {
  const { t } = useTranslation();
  return (
    <main data-page="settings">
      <h1>{t('settings.title')}</h1>
    </main>
  );
}
