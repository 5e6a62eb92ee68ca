import { ArrowLeft, Minus, Square, X } from 'lucide-react';
import { Fragment, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

import { DRAG_REGION_ATTRIBUTE } from '../../bridge/drag-region';
import { getCurrentWindow } from '../../bridge/windows';
import { PHASES, backOffered, phaseOf, progressPercent } from './flow';
import './onboarding-header.css';

// The buttons' tips read the same in every interface language.
const TIPS = { back: '返回上一页', minimize: '最小化', maximize: '最大化', close: '关闭' };

function windowAction(name: string, action: () => Promise<void>) {
  action().catch((error: unknown) => console.error(`[OnboardingV2] Failed to ${name} window:`, error));
}

function HeaderButton({ tip, icon, onClick }: { tip: string; icon: ReactNode; onClick(): void }) {
  return (
    <button type="button" className="onboarding-header-button" title={tip} aria-label={tip} onClick={onClick}>
      <span aria-hidden="true">{icon}</span>
    </button>
  );
}

interface HeaderProps {
  step: number;
  onBack(): void;
  onClose(): void;
}

// The bar across the top: it moves the window (its buttons excepted), shows where the user is in
// the flow, and replaces the native title bar's buttons.
export function OnboardingHeader({ step, onBack, onClose }: HeaderProps) {
  const { t } = useTranslation();
  const current = phaseOf(step);
  const thisWindow = getCurrentWindow();

  return (
    <header className="onboarding-header" {...{ [DRAG_REGION_ATTRIBUTE]: '' }}>
      <div className="onboarding-header-bar">
        <div className="onboarding-header-side">
          {backOffered(step) && <HeaderButton tip={TIPS.back} icon={<ArrowLeft size={18} />} onClick={onBack} />}
        </div>
        <ol className="onboarding-phases">
          {PHASES.map(({ key }, index) => (
            <Fragment key={key}>
              {index > 0 && (
                <li className="onboarding-phase-separator" aria-hidden="true">
                  ›
                </li>
              )}
              <li className="onboarding-phase" aria-current={key === current ? 'step' : undefined}>
                {t(`onboarding.steps.${key}`)}
              </li>
            </Fragment>
          ))}
        </ol>
        <div className="onboarding-header-side onboarding-header-controls">
          <HeaderButton tip={TIPS.minimize} icon={<Minus size={16} />} onClick={() => windowAction('minimize', thisWindow.minimize)} />
          <HeaderButton
            tip={TIPS.maximize}
            icon={<Square size={14} />}
            onClick={() => windowAction('maximize', thisWindow.toggleMaximize)}
          />
          <HeaderButton tip={TIPS.close} icon={<X size={18} />} onClick={onClose} />
        </div>
      </div>
      <div className="onboarding-progress" role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={Math.round(progressPercent(step))}>
        <div className="onboarding-progress-fill" style={{ width: `${progressPercent(step)}%` }} />
      </div>
    </header>
  );
}
