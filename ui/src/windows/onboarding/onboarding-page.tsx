import { useTranslation } from 'react-i18next';

// Stands in until its own issue builds the page.
export function OnboardingPage() {
  const { t } = useTranslation();
  return (
    <main data-page="onboarding">
      <h1>{t('onboarding.v2.login.title_main')}</h1>
    </main>
  );
}
