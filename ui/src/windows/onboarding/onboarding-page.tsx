import { useEffect, useState } from 'react';

import { zoomFor } from './flow';
import { OnboardingHeader } from './onboarding-header';
import { STEP_SCREENS } from './steps';
import { useOnboardingFlow } from './use-onboarding-flow';
import { useOnboardingMode, useShowGuideReport } from './use-onboarding-lifetime';
import './onboarding-page.css';

// The screens' zoom for the window's inner height, followed on every resize.
function useCompactZoom(): number {
  const [zoom, setZoom] = useState(() => zoomFor(window.innerHeight));
  useEffect(() => {
    const onResize = () => setZoom(zoomFor(window.innerHeight));
    window.addEventListener('resize', onResize);
    // A resize between the first render and this listener would otherwise be missed.
    onResize();
    return () => window.removeEventListener('resize', onResize);
  }, []);
  return zoom;
}

// The first-run flow in the "onboarding" window: nine screens under one header. It ends by closing
// its window; the core then brings the main window forward.
export function OnboardingPage() {
  useOnboardingMode();
  useShowGuideReport();
  const zoom = useCompactZoom();
  const { step, next, back, pass } = useOnboardingFlow();
  const Screen = STEP_SCREENS[step - 1]!;

  return (
    <main data-page="onboarding" data-step={step} className="onboarding-page">
      <OnboardingHeader step={step} onBack={back} onClose={() => void pass()} />
      <div className="onboarding-screen" style={{ zoom }}>
        {/* Keyed by step: a screen comes back built afresh, with nothing kept from before. */}
        <Screen key={step} next={next} />
      </div>
    </main>
  );
}
