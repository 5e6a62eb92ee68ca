import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';

import { SplitLayout, type StepProps } from '../step-layouts';
import { ContinueButton, HotkeyInstruction, MockWindow, TrySaying, TryTextBox, quoted } from './try-parts';
import { useTryBox } from './use-try-box';

export type DictationVariant = 'dictation' | 'translate';

// Steps 5 and 7: dictate (or dictate and translate) into a text box of the page's own.
export function DictationTry({ next, variant }: StepProps & { variant: DictationVariant }) {
  const { t, i18n } = useTranslation();
  const { content, setContent, box } = useTryBox('', {
    log: '[Dictation] Recognition event received:',
    actions: ['pasted'],
    mode: 'append',
  });
  useEffect(() => box.current?.focus(), [box]);

  // Chinese needs no blank between the sentence and the command.
  const example =
    variant === 'dictation' ? (
      t('onboarding.v2.dictation.auto_detect_example')
    ) : (
      <>
        {t('onboarding.v2.dictation.translate_en_example_content')}
        {i18n.language.startsWith('zh') ? '' : ' '}
        <span className="try-green">{t('onboarding.v2.dictation.translate_en_example_command')}</span>
      </>
    );

  return (
    <SplitLayout
      title={t(variant === 'dictation' ? 'onboarding.v2.dictation.auto_detect_title' : 'onboarding.v2.dictation.translate_en_title')}
      description={<HotkeyInstruction i18nKey="onboarding.v2.dictation.instruction" />}
      controls={
        <>
          <TrySaying>{quoted(example)}</TrySaying>
          <ContinueButton next={next} />
        </>
      }
      visual={
        <MockWindow>
          <TryTextBox box={box} content={content} setContent={setContent} />
        </MockWindow>
      }
    />
  );
}
