import { Sparkles } from 'lucide-react';
import { useTranslation } from 'react-i18next';

// Holds the voice settings' place on the page until their own section replaces this file.
export function VoiceSettingsSection() {
  const { t } = useTranslation();
  return (
    <section className="settings-section" data-section="voice-settings">
      <h2 className="settings-section-title">
        <Sparkles size={16} aria-hidden="true" />
        {t('settings.tovi.title')}
      </h2>
    </section>
  );
}
