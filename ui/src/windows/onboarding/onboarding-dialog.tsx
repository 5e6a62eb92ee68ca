import { X } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import type { ReactNode } from 'react';

import './onboarding-dialog.css';

// A dialog of the onboarding screens over a dimmed, blurred window: a title, a ×, the content.
export function OnboardingDialog({ title, onClose, children }: { title: string; onClose: () => void; children: ReactNode }) {
  const { t } = useTranslation();
  return (
    <div className="onboarding-dialog-backdrop">
      <div className="onboarding-dialog" role="dialog" aria-modal="true" aria-label={title}>
        <div className="onboarding-dialog-header">
          <h2>{title}</h2>
          <button type="button" className="onboarding-dialog-close" aria-label={t('common.close')} onClick={onClose}>
            <X size={18} />
          </button>
        </div>
        {children}
      </div>
    </div>
  );
}
