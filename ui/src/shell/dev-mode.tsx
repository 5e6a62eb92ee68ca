import { X } from 'lucide-react';
import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { create } from 'zustand';

import { useDevMode } from '../stores/dev-mode';
import './dev-mode.css';

const NOTICE_MS = 3000;

type NoticeKind = 'activated' | 'deactivated';

const useNotices = create<Record<NoticeKind, boolean>>(() => ({ activated: false, deactivated: false }));
const timers: Partial<Record<NoticeKind, ReturnType<typeof setTimeout>>> = {};

function flash(kind: NoticeKind): void {
  clearTimeout(timers[kind]);
  useNotices.setState({ [kind]: true });
  timers[kind] = setTimeout(() => useNotices.setState({ [kind]: false }), NOTICE_MS);
}

function close(kind: NoticeKind): void {
  clearTimeout(timers[kind]);
  useNotices.setState({ [kind]: false });
}

function isTextField(target: EventTarget | null): boolean {
  return target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement;
}

// Typing the unlock sequence outside a text field turns developer mode on; Escape turns it off.
export function useDevModeKeyListener(): void {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (isTextField(event.target)) return;
      const devMode = useDevMode.getState();
      if (event.key === 'Escape' && devMode.isDevMode) {
        devMode.setDevMode(false);
        devMode.resetSequence();
        flash('deactivated');
        return;
      }
      if (devMode.addKey(event.code)) flash('activated');
    };
    window.addEventListener('keydown', onKeyDown);
    return () => {
      window.removeEventListener('keydown', onKeyDown);
      close('activated');
      close('deactivated');
    };
  }, []);
}

export function DevModeNotices() {
  const { t } = useTranslation();
  const shown = useNotices();
  return (
    <div className="dev-notices">
      {(['activated', 'deactivated'] as const)
        .filter((kind) => shown[kind])
        .map((kind) => (
          <div key={kind} className={`dev-notice dev-notice-${kind}`} role="status">
            <div>
              <strong>{t(`dev_mode.${kind}`)}</strong>
              <div>{t(`dev_mode.${kind}_hint`)}</div>
            </div>
            <button type="button" aria-label={t('common.close')} onClick={() => close(kind)}>
              <X size={14} aria-hidden="true" />
            </button>
          </div>
        ))}
    </div>
  );
}
