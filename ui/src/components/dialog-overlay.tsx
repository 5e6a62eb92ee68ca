import type { ReactNode } from 'react';

import './dialog-overlay.css';

// The dimmed backdrop under a page's modal dialog: a click on it (not on the dialog) closes.
export function DialogOverlay({ onClose, children }: { onClose(): void; children: ReactNode }) {
  return (
    <div className="dialog-overlay" onClick={(event) => event.target === event.currentTarget && onClose()}>
      {children}
    </div>
  );
}
