import type { ComponentType } from 'react';

import { LanguagesStep } from './languages-step';
// Steps 3 to 8: each import line moves to the screen's own file when it lands.
import { MicrophoneStep } from './placeholder-steps';
import { ShortcutStep } from './placeholder-steps';
import { DictationTry } from './placeholder-steps';
import { SearchTry } from './placeholder-steps';
import { CommandTry } from './placeholder-steps';
import { PrivacyStep } from './privacy-step';
import { SignInStep } from './sign-in-step';
import type { StepProps } from './step-layouts';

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
