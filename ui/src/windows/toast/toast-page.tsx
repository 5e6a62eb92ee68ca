import { useTranslation } from 'react-i18next';

// Stands in until its own issue builds the page.
export function ToastPage() {
  const { t } = useTranslation();
  return (
    <main data-page="toast">
      <h1>{t('toast.listening')}</h1>
    </main>
  );
}
