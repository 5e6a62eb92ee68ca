import { useTranslation } from 'react-i18next';

// Stands in until its own issue builds the page.
export function FeatureTipPage() {
  const { t } = useTranslation();
  return (
    <main data-page="feature-tip">
      <h1>{t('feature_tip.voice_settings.title')}</h1>
    </main>
  );
}
