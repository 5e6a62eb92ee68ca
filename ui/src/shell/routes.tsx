import { Route, Routes } from 'react-router-dom';

import { FeatureTipPage } from '../windows/feature-tip/feature-tip-page';
import { LoginPromptPage } from '../windows/login-prompt/login-prompt-page';
import { MAIN_ROUTES } from '../windows/main/main-routes';
import { OnboardingPage } from '../windows/onboarding/onboarding-page';
import { ResultPage } from '../windows/result/result-page';
import { ToastPage } from '../windows/toast/toast-page';

// Each window's URL path picks its page; a path not listed draws nothing.
export const ROUTES = [
  ...MAIN_ROUTES,
  { path: '/toast', element: <ToastPage /> },
  { path: '/result', element: <ResultPage /> },
  { path: '/login-prompt', element: <LoginPromptPage /> },
  { path: '/feature-tip', element: <FeatureTipPage /> },
  { path: '/onboarding-v2', element: <OnboardingPage /> },
];

export function AppRoutes() {
  return (
    <Routes>
      {ROUTES.map(({ path, element }) => (
        <Route key={path} path={path} element={element} />
      ))}
    </Routes>
  );
}
