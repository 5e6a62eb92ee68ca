// A page for the page tests only (never part of the program's bundle): the onboarding's steps 3 to 8
// with a minimal step control, started at `?step=N`. Next and the "test-next" button go one step on,
// "test-back" one step back; the steps around them are empty markers.
import { useState, type ComponentType } from 'react';
import { createRoot } from 'react-dom/client';
import { I18nextProvider } from 'react-i18next';

import '../../src/styles.css';

import { regionConfig } from '../../src/config/region';
import { createTranslations, startLanguage } from '../../src/i18n/setup';
import { settings } from '../../src/stores';
import { MicrophoneStep } from '../../src/windows/onboarding/microphone-step';
import { ShortcutStep } from '../../src/windows/onboarding/shortcut-step';
import type { StepProps } from '../../src/windows/onboarding/step-layouts';
import { CommandTry, DictationTry, SearchTry } from '../../src/windows/onboarding/tries';

const SCREENS: Record<number, ComponentType<StepProps>> = {
  3: MicrophoneStep,
  4: ShortcutStep,
  5: (props) => <DictationTry variant="dictation" {...props} />,
  6: SearchTry,
  7: (props) => <DictationTry variant="translate" {...props} />,
  8: CommandTry,
};

function StepHost() {
  const [step, setStep] = useState(() => Number(new URLSearchParams(window.location.search).get('step')));
  const Screen = SCREENS[step];
  return (
    <main data-step={step} style={{ height: '100vh' }}>
      <button type="button" data-testid="test-back" onClick={() => setStep((current) => current - 1)}>
        back
      </button>
      <button type="button" data-testid="test-next" onClick={() => setStep((current) => current + 1)}>
        next
      </button>
      {Screen && <Screen key={step} next={() => setStep((current) => current + 1)} />}
    </main>
  );
}

const { fallbackLanguage } = regionConfig();
const translations = createTranslations(
  startLanguage(() => settings.store.getState().language, fallbackLanguage),
  fallbackLanguage,
);
createRoot(document.getElementById('root')!).render(
  <I18nextProvider i18n={translations}>
    <StepHost />
  </I18nextProvider>,
);
