import { useEffect, useState } from 'react';

import { useSeenOnce } from '../../components/seen-once';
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
    // A resize between the first render and this effect came before the listener: look once more.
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
  // The window stays hidden all day once the onboarding is done; a screen built there anyway shows
  // its overlay scrollbar, which then fades out at 60 frames a second for seconds after each start.
  const seen = useSeenOnce();

  return (
    <main data-page="onboarding" data-step={step} className="onboarding-page">
      <OnboardingHeader step={step} onBack={back} onClose={() => void pass()} />
      <div className="onboarding-screen" style={{ zoom }}>
        {/* Keyed by step: a screen comes back built afresh, with nothing kept from before. */}
        {seen && <Screen key={step} next={next} />}
      </div>
    </main>
  );
}
