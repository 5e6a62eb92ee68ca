import { useTranslation } from 'react-i18next';

// Stands in until its own issue builds the page.
export function TutorialPage() {
  const { t } = useTranslation();
  return (
    <main data-page="tutorial">
      <h1>{t('tutorial.title')}</h1>
    </main>
  );
}
