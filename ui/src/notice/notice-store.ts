import { create } from 'zustand';

export type NoticeType = 'error' | 'success' | 'info';

// A message hides itself after this long; a newer message starts the time again.
export const NOTICE_VISIBLE_MS = 4000;

export interface NoticeState {
  message: string | null;
  type: NoticeType;
}

// One banner per window: each window is its own page, so module state is per window and starts
// empty with every page load.
export const useNotice = create<NoticeState>(() => ({ message: null, type: 'error' }));

let hideTimer: ReturnType<typeof setTimeout> | undefined;

export function showToast(message: string, type: NoticeType = 'error'): void {
  clearTimeout(hideTimer);
  useNotice.setState({ message, type });
  hideTimer = setTimeout(hideToast, NOTICE_VISIBLE_MS);
}

export function hideToast(): void {
  clearTimeout(hideTimer);
  hideTimer = undefined;
  useNotice.setState({ message: null });
}
