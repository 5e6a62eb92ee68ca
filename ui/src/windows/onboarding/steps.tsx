import type { ComponentType } from 'react';

import { LanguagesStep } from './languages-step';
import { MicrophoneStep } from './microphone-step';
import { PrivacyStep } from './privacy-step';
import { ShortcutStep } from './shortcut-step';
import { SignInStep } from './sign-in-step';
import type { StepProps } from './step-layouts';
import { CommandTry, DictationTry, SearchTry } from './tries';

const DictationTryStep = (props: StepProps) => <DictationTry variant="dictation" {...props} />;
const TranslateTryStep = (props: StepProps) => <DictationTry variant="translate" {...props} />;

// The screen of each step, 1 to 9, in the flow's fixed order.
export const STEP_SCREENS: readonly ComponentType<StepProps>[] = [
  SignInStep,
  PrivacyStep,
  MicrophoneStep,
  ShortcutStep,
  DictationTryStep,
  SearchTry,
  TranslateTryStep,
  CommandTry,
  LanguagesStep,
];
