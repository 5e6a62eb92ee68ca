import { X } from 'lucide-react';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

import './dark-card.css';

// The dark card of the login prompt and the feature tips: an icon, a title and a close cross, then
// the content.
export function DarkCard({ icon, title, onClose, children }: {
  icon: ReactNode;
  title: string;
  onClose(): void;
  children: ReactNode;
}) {
  const { t } = useTranslation();
  return (
    <section className="dark-card">
      <header className="dark-card-header">
        <span className="dark-card-icon">{icon}</span>
        <h1 className="dark-card-title">{title}</h1>
        <button type="button" className="dark-card-close" aria-label={t('common.close')} onClick={onClose}>
          <X size={14} aria-hidden="true" />
        </button>
      </header>
      {children}
    </section>
  );
}

export function CardAction({ label, onClick }: { label: string; onClick(): void }) {
  return (
    <div className="dark-card-actions">
      <button type="button" className="dark-card-action" onClick={onClick}>
        {label}
      </button>
    </div>
  );
}
