import { ArrowLeft, Minus, Square, X } from 'lucide-react';
import { Fragment } from 'react';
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
          {backOffered(step) && (
            <button type="button" className="onboarding-header-button" title={TIPS.back} aria-label={TIPS.back} onClick={onBack}>
              <ArrowLeft size={18} aria-hidden="true" />
            </button>
          )}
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
          <button
            type="button"
            className="onboarding-header-button"
            title={TIPS.minimize}
            aria-label={TIPS.minimize}
            onClick={() => windowAction('minimize', thisWindow.minimize)}
          >
            <Minus size={16} aria-hidden="true" />
          </button>
          <button
            type="button"
            className="onboarding-header-button"
            title={TIPS.maximize}
            aria-label={TIPS.maximize}
            onClick={() => windowAction('maximize', thisWindow.toggleMaximize)}
          >
            <Square size={14} aria-hidden="true" />
          </button>
          <button type="button" className="onboarding-header-button" title={TIPS.close} aria-label={TIPS.close} onClick={onClose}>
            <X size={18} aria-hidden="true" />
          </button>
        </div>
      </div>
      <div className="onboarding-progress" role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={Math.round(progressPercent(step))}>
        <div className="onboarding-progress-fill" style={{ width: `${progressPercent(step)}%` }} />
      </div>
    </header>
  );
}
