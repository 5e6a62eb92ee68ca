import { useTranslation } from 'react-i18next';

import { SplitLayout, StepButton, type StepProps } from './step-layouts';

// FIXME: stand-ins for steps 3 to 8 until their screens land; each has the real screen's name and
// props, so steps.tsx swaps one for the real one by changing its import.

function PassOnly({ title, pass, next }: StepProps & { title: string; pass: string }) {
  const { t } = useTranslation();
  return (
    <SplitLayout
      title={t(title)}
      controls={<StepButton onClick={() => void next()}>{t(pass)}</StepButton>}
      visual={<div data-placeholder-step={title} />}
    />
  );
}

export const MicrophoneStep = (props: StepProps) => <PassOnly {...props} title="onboarding.mic.title" pass="common.yes" />;

export const ShortcutStep = (props: StepProps) => <PassOnly {...props} title="onboarding.hotkey.title" pass="common.yes" />;

export const DictationTry = ({ variant, ...props }: StepProps & { variant: 'dictation' | 'translate' }) => (
  <PassOnly {...props} title={variant === 'dictation' ? 'onboarding.try.dictate_title' : 'onboarding.try.ask_title'} pass="common.continue" />
);

export const SearchTry = (props: StepProps) => (
  <PassOnly {...props} title="onboarding.try.examples.search_title" pass="common.continue" />
);

export const CommandTry = (props: StepProps) => <PassOnly {...props} title="onboarding.try.rewrite_title" pass="common.continue" />;
