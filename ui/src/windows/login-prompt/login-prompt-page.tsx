import { Info } from 'lucide-react';
import { useCallback, useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';

import { reportEvent } from '../../analytics';
import { emitOpenSettingsLogin } from '../../bridge/app-events';
import { dismissLoginPrompt } from '../../bridge/commands';
import { onLoginPromptShown } from '../../bridge/dictation-events';
import { revealOnceDrawn } from '../../bridge/reveal';
import { CardAction, DarkCard } from '../../components/dark-card';
import { useTransparentPage } from '../../components/transparent-page';
import './login-prompt.css';

export const LOGIN_PROMPT_SHOWN_MS = 5000;

// Asked for by the core when a dictation starts without a session. It goes away by itself unless
// the user acts; only the core's "shown" starts that time.
export function LoginPromptPage() {
  const { t } = useTranslation();
  useTransparentPage();
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);

  const dismiss = useCallback(async () => {
    clearTimeout(timer.current);
    try {
      await dismissLoginPrompt();
    } catch (error) {
      console.error('[LoginPrompt] Failed to dismiss:', error);
    }
  }, []);

  useEffect(() => {
    const listening = onLoginPromptShown(() => {
      console.log('[LoginPrompt] Shown event received, restarting auto-dismiss timer');
      void revealOnceDrawn();
      clearTimeout(timer.current);
      timer.current = setTimeout(() => void dismiss(), LOGIN_PROMPT_SHOWN_MS);
    });
    return () => {
      clearTimeout(timer.current);
      void listening.then((unlisten) => unlisten()).catch(() => {});
    };
  }, [dismiss]);

  const signIn = async () => {
    clearTimeout(timer.current);
    void reportEvent('tovi_login_attempt', { source: 'login_prompt' });
    try {
      await emitOpenSettingsLogin();
    } catch (error) {
      console.error('[LoginPrompt] Failed to emit open-settings-login:', error);
    }
    await dismiss();
  };

  return (
    <main data-page="login-prompt" className="login-prompt">
      <DarkCard icon={<Info size={16} aria-hidden="true" />} title={t('toast.logged_out_title')} onClose={() => void dismiss()}>
        <p className="dark-card-text">{t('toast.logged_out_desc')}</p>
        <CardAction label={t('toast.login')} onClick={() => void signIn()} />
      </DarkCard>
    </main>
  );
}
