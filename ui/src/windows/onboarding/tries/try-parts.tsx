import type { ReactNode, RefObject } from 'react';
import { Trans, useTranslation } from 'react-i18next';

import { useSettingsStore } from '../../../stores';
import { StepButton } from '../step-layouts';
import { hotkeyLabel } from './hotkey-label';

import './tries.css';

export const useHotkeyLabel = () => hotkeyLabel(useSettingsStore((state) => state.hotkey));

// "Hold the hotkey <0>{{hotkey}}</0>, …" with the hotkey in a grey chip.
export function HotkeyInstruction({ i18nKey }: { i18nKey: string }) {
  const hotkey = useHotkeyLabel();
  return (
    <span className="try-instruction">
      <Trans i18nKey={i18nKey} values={{ hotkey }} components={[<span className="try-chip" />]} />
    </span>
  );
}

// "Try saying:" and what to say.
export function TrySaying({ children }: { children: ReactNode }) {
  const { t } = useTranslation();
  return (
    <div className="try-saying" data-testid="try-saying">
      <span className="try-saying-label">{t('onboarding.v2.command.try_say')}</span>
      <span className="try-saying-example">{children}</span>
    </div>
  );
}

export function ContinueButton({ next }: { next: () => void }) {
  const { t } = useTranslation();
  return <StepButton onClick={next}>{t('common.continue')}</StepButton>;
}

// A window drawn on the card: three small circles in its top bar, the content under them.
export function MockWindow({ children }: { children: ReactNode }) {
  return (
    <div className="try-mock-window">
      <div className="try-mock-bar">
        <span className="try-dot try-dot-red" />
        <span className="try-dot try-dot-yellow" />
        <span className="try-dot try-dot-green" />
      </div>
      {children}
    </div>
  );
}

export const quoted = (text: ReactNode) => <>“{text}”</>;

// The box a try dictates into, with the hotkey in its placeholder.
export function TryTextBox({ box, content, setContent, className = 'try-box' }: {
  box: RefObject<HTMLTextAreaElement | null>;
  content: string;
  setContent: (content: string) => void;
  className?: string;
}) {
  const { t } = useTranslation();
  const hotkey = useHotkeyLabel();
  return (
    <textarea
      ref={box}
      className={className}
      value={content}
      onChange={(event) => setContent(event.target.value)}
      placeholder={t('onboarding.v2.dictation.placeholder', { hotkey })}
    />
  );
}
