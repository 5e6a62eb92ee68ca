import { useTranslation } from 'react-i18next';

// Stands in until its own issue builds the page.
export function DictionaryPage() {
  const { t } = useTranslation();
  return (
    <main data-page="hotwords">
      <h1>{t('hotwords.title')}</h1>
    </main>
  );
}
