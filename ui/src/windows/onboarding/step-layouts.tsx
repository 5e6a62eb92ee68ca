import type { ReactNode } from 'react';

import './step-layouts.css';

// What every onboarding screen gets: the flow's one way forward, which its main button calls.
export interface StepProps {
  next: () => void;
}

// Steps 1 and 2: one column in the middle of the window.
export function CenteredLayout({ children }: { children: ReactNode }) {
  return <section className="onboarding-centered">{children}</section>;
}

interface SplitLayoutProps {
  title: ReactNode;
  description?: ReactNode;
  // The screen's buttons and pickers, under the description.
  controls?: ReactNode;
  // The white card on the right (below on narrow windows).
  visual: ReactNode;
}

// Steps 3 to 9: text and controls on the left, a visual card on the right.
export function SplitLayout({ title, description, controls, visual }: SplitLayoutProps) {
  return (
    <section className="onboarding-split">
      <div className="onboarding-split-text">
        <h1 className="onboarding-title">{title}</h1>
        {description !== undefined && <p className="onboarding-description">{description}</p>}
        {controls !== undefined && <div className="onboarding-controls">{controls}</div>}
      </div>
      <div className="onboarding-card">{visual}</div>
    </section>
  );
}

// The screens' main buttons: pill-shaped, black when primary.
export function StepButton({
  primary = true,
  onClick,
  children,
}: {
  primary?: boolean;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      className={primary ? 'onboarding-button onboarding-button-primary' : 'onboarding-button'}
      onClick={onClick}
    >
      {children}
    </button>
  );
}
