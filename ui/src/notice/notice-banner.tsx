import { CircleAlert, CircleCheck, Info, X } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import { hideToast, useNotice, type NoticeState, type NoticeType } from './notice-store';
import './notice-banner.css';

const ICONS: Record<NoticeType, typeof Info> = { error: CircleAlert, success: CircleCheck, info: Info };

// The message strip at the top centre of the window. The strip that holds it lets pointer input
// through, so the page under it stays usable around the banner.
export function NoticeBanner() {
  const { message, type } = useNotice();
  return <NoticeView message={message} type={type} />;
}

export function NoticeView({ message, type }: NoticeState) {
  const { t } = useTranslation();
  if (message === null) return null;
  const Icon = ICONS[type];
  return (
    <div className="notice-strip">
      <div className={`notice-banner notice-${type}`} role={type === 'error' ? 'alert' : 'status'} data-notice={type}>
        <Icon className="notice-icon" size={18} aria-hidden="true" />
        <span className="notice-message">{message}</span>
        <button type="button" className="notice-close" aria-label={t('common.close')} onClick={hideToast}>
          <X size={14} aria-hidden="true" />
        </button>
      </div>
    </div>
  );
}
