import { useTranslation } from 'react-i18next';

// Stands in until its own issue builds the page.
export function HomePage() {
  const { t } = useTranslation();
  return (
    <main data-page="home">
      <h1>{t('home.tagline.idle')}</h1>
    </main>
  );
}
