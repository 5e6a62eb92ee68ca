import { useTranslation } from 'react-i18next';

// Stands in until its own issue builds the page.
export function LoginPromptPage() {
  const { t } = useTranslation();
  return (
    <main data-page="login-prompt">
      <h1>{t('toast.logged_out_title')}</h1>
    </main>
  );
}
