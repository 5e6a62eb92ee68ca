import { lazy, Suspense } from 'react';
import { Route, Routes } from 'react-router-dom';

import { ROUTES, type StartPage } from './start-page';

// The main window's other pages load when it first goes there.
const LATER = new Map(ROUTES.map(({ path, load }) => [path, lazy(() => load().then((Page) => ({ default: Page })))]));

export function AppRoutes({ startPage }: { startPage: StartPage | null }) {
  return (
    <Suspense fallback={null}>
      <Routes>
        {ROUTES.map(({ path }) => {
          const Page = path === startPage?.path ? startPage.Page : LATER.get(path)!;
          return <Route key={path} path={path} element={<Page />} />;
        })}
      </Routes>
    </Suspense>
  );
}
