import { Circle, ShieldCheck, Table, type LucideIcon } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import { CenteredLayout, StepButton, type StepProps } from './step-layouts';
import './privacy-step.css';

const PROMISES: readonly { key: string; Icon: LucideIcon }[] = [
  { key: 'zero_data', Icon: Circle },
  { key: 'no_training', Icon: Table },
  { key: 'local_history', Icon: ShieldCheck },
];

// Step 2: what happens to the user's voice and text, before anything is recorded.
export function PrivacyStep({ next }: StepProps) {
  const { t } = useTranslation();
  return (
    <CenteredLayout>
      <h1 className="onboarding-title">{t('onboarding.privacy.title')}</h1>
      <div className="privacy-cards">
        {PROMISES.map(({ key, Icon }, index) => (
          <article key={key} className="privacy-card onboarding-fade" style={{ animationDelay: `${0.1 * (index + 1)}s` }}>
            <Icon className="privacy-icon" size={28} aria-hidden="true" />
            <h2>{t(`onboarding.privacy.${key}.title`)}</h2>
            <p>{t(`onboarding.privacy.${key}.desc`)}</p>
          </article>
        ))}
      </div>
      <div className="onboarding-fade" style={{ animationDelay: '0.5s' }}>
        <StepButton onClick={() => void next()}>{t('common.confirm')}</StepButton>
      </div>
    </CenteredLayout>
  );
}
