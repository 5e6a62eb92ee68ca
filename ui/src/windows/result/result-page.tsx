import { useTranslation } from 'react-i18next';

// Stands in until its own issue builds the page.
export function ResultPage() {
  const { t } = useTranslation();
  return (
    <main data-page="result">
      <h1>{t('result.waiting')}</h1>
    </main>
  );
}
