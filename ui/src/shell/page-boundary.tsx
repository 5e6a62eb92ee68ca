import type { ReactNode } from 'react';

import { logFromFrontend } from '../bridge/commands';
import { ErrorBoundary, failureKind } from '../components/error-boundary';
import './page-boundary.css';

const logFailure = (error: unknown) => {
  const line = `[App] The page failed to render (${failureKind(error)}); its error is shown instead`;
  console.error(line, error);
  logFromFrontend(line).catch(() => {});
};

// A window whose page fails to render shows the error as plain text instead of going blank; the
// next route (another `path`) renders afresh, and the App root's listeners keep working meanwhile.
export function PageBoundary({ path, children }: { path: string; children: ReactNode }) {
  return (
    <ErrorBoundary
      resetKey={path}
      onFailure={logFailure}
      fallback={(error) => (
        <pre className="page-failure" role="alert">
          {String(error)}
        </pre>
      )}
    >
      {children}
    </ErrorBoundary>
  );
}
