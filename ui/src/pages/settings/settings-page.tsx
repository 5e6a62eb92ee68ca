import { ArrowLeft } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Link, useLocation, useNavigate } from 'react-router-dom';

import { openUrl } from '../../bridge/plugins/opener';
import { regionConfig } from '../../config/region';
import { FeedbackDialog } from '../../feedback';
import { settings } from '../../stores';
import { reconcileAutostart } from '../../stores/autostart';
import { useDevMode } from '../../stores/dev-mode';
import { UpdatesSection } from '../../updates';
import { AccountSection } from './account-section';
import { AudioSection } from './audio-section';
import { FeatureTipDebugSection, OnboardingDebugSection, ServerSection } from './developer-sections';
import { AppBehaviorSection, LanguageSection, ShortcutSection } from './general-sections';
import { VoiceSettingsSection } from './voice-settings-section';
import './settings-page.css';

// "/settings?feedback=true" (the tray's feedback entry) opens the feedback dialog once: the query is
// dropped, so a reload does not open it again.
function useFeedbackRequest(open: () => void): void {
  const { pathname, search } = useLocation();
  const navigate = useNavigate();
  useEffect(() => {
    if (new URLSearchParams(search).get('feedback') !== 'true') return;
    navigate({ pathname, search: '' }, { replace: true });
    open();
  }, [pathname, search, navigate]);
}

// Everything a user sets, one card per concern; developer mode adds the cards for developers.
export function SettingsPage() {
  const { t } = useTranslation();
  const isDevMode = useDevMode((state) => state.isDevMode);
  const [feedbackOpen, setFeedbackOpen] = useState(false);
  useFeedbackRequest(() => setFeedbackOpen(true));

  useEffect(() => {
    void reconcileAutostart(settings.store, {
      enableFailed: 'Failed to enable autostart on mount:',
      checkFailed: 'Failed to check autostart:',
    });
  }, []);

  return (
    <main className="settings-page" data-page="settings">
      <header className="settings-header">
        <Link to="/" aria-label={t('common.back')}>
          <ArrowLeft size={18} aria-hidden="true" />
        </Link>
        <h1>{t('settings.title')}</h1>
      </header>
      <AccountSection />
      <VoiceSettingsSection />
      <ShortcutSection />
      <AudioSection isDevMode={isDevMode} />
      {isDevMode && <ServerSection />}
      <LanguageSection />
      {isDevMode && <OnboardingDebugSection />}
      {isDevMode && <FeatureTipDebugSection />}
      <AppBehaviorSection />
      <UpdatesSection />
      <SettingsFooter onFeedback={() => setFeedbackOpen(true)} />
      <FeedbackDialog open={feedbackOpen} mode="app" onClose={() => setFeedbackOpen(false)} />
    </main>
  );
}

function SettingsFooter({ onFeedback }: { onFeedback(): void }) {
  const { t } = useTranslation();
  const open = (url: string) => openUrl(url).catch((error) => console.error('Failed to open URL:', error));
  return (
    <footer className="settings-footer">
      <button type="button" onClick={() => void open(regionConfig().termsUrl)}>
        {t('settings.about.terms')}
      </button>
      <span aria-hidden="true">•</span>
      <button type="button" onClick={() => void open(regionConfig().privacyUrl)}>
        {t('settings.about.privacy')}
      </button>
      <span aria-hidden="true">•</span>
      <button type="button" onClick={onFeedback}>
        {t('settings.about.feedback')}
      </button>
    </footer>
  );
}
