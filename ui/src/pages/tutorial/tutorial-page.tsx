import { ArrowLeft, Keyboard, MessageSquare, Mic, Zap } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';

import './tutorial-page.css';

const STEPS = [
  { key: '1', Icon: Keyboard, colour: 'blue' },
  { key: '2', Icon: Mic, colour: 'green' },
  { key: '3', Icon: Zap, colour: 'yellow' },
  { key: '4', Icon: MessageSquare, colour: 'purple' },
] as const;

// How dictation works, in four steps and a few tips; everything comes from the translation tables.
export function TutorialPage() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const tips: unknown = t('tutorial.tips.list', { returnObjects: true });
  return (
    <main className="tutorial" data-page="tutorial">
      <header className="tutorial-header">
        <button type="button" className="tutorial-back" aria-label={t('common.back')} onClick={() => navigate('/')}>
          <ArrowLeft size={18} aria-hidden="true" />
        </button>
        <h1>{t('tutorial.title')}</h1>
      </header>
      <div className="tutorial-body">
        <ol className="tutorial-steps">
          {STEPS.map(({ key, Icon, colour }) => (
            <li key={key} className="tutorial-step">
              <span className={`tutorial-badge tutorial-${colour}`}>
                <Icon size={24} aria-hidden="true" />
              </span>
              <div>
                <h2>{t(`tutorial.steps.${key}.title`)}</h2>
                <p>{t(`tutorial.steps.${key}.description`)}</p>
              </div>
            </li>
          ))}
        </ol>
        <section className="tutorial-tips">
          <h2>{t('tutorial.tips.title')}</h2>
          <ul>{Array.isArray(tips) && tips.map((tip) => <li key={String(tip)}>{String(tip)}</li>)}</ul>
        </section>
      </div>
    </main>
  );
}
