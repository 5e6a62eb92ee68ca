export { NoticeBanner } from './notice-banner';
export { hideToast, NOTICE_VISIBLE_MS, showToast, useNotice, type NoticeType } from './notice-store';
export { serviceFailureKey } from './service-failure';
