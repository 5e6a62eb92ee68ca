import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { FeedbackDialog } from '../../feedback';
import { UpdatesSection } from '../../updates';
import { AccountSection } from './account-section';

// Stands in until its own issue builds the page: the account section comes first there too, and the
// feedback link sits in its footer.
export function SettingsPage() {
  const { t } = useTranslation();
  const [feedbackOpen, setFeedbackOpen] = useState(false);
  return (
    <main data-page="settings">
      <h1>{t('settings.title')}</h1>
      <AccountSection />
      <UpdatesSection />
      <footer>
        <button type="button" onClick={() => setFeedbackOpen(true)}>
          {t('settings.about.feedback')}
        </button>
      </footer>
      <FeedbackDialog open={feedbackOpen} mode="app" onClose={() => setFeedbackOpen(false)} />
    </main>
  );
}
