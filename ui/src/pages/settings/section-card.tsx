import type { ReactNode } from 'react';

// One card of the settings page: an icon and a title over its rows.
export function SettingsSection({ name, icon, title, children }: { name: string; icon: ReactNode; title: string; children: ReactNode }) {
  return (
    <section className="settings-section" data-section={name}>
      <h2 className="settings-section-title">
        {icon}
        {title}
      </h2>
      {children}
    </section>
  );
}

export function SettingsRow({ title, description, children }: { title: string; description?: string; children: ReactNode }) {
  return (
    <div className="settings-row">
      <div className="settings-row-text">
        <span className="settings-row-title">{title}</span>
        {description && <span className="settings-row-desc">{description}</span>}
      </div>
      {children}
    </div>
  );
}

// A two-state toggle that flips on click; the owner decides what the new state is.
export function Switch({ on, label, onClick }: { on: boolean; label: string; onClick(): void }) {
  return (
    <button type="button" role="switch" aria-checked={on} aria-label={label} className="settings-switch" onClick={onClick}>
      <span className="settings-switch-knob" />
    </button>
  );
}
