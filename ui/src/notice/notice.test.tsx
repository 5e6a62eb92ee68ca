import { renderToStaticMarkup } from 'react-dom/server';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { hideToast, NOTICE_VISIBLE_MS, showToast, useNotice } from '.';
import { NoticeView } from './notice-banner';

describe('notice banner', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    hideToast();
    vi.useRealTimers();
  });

  it('shows an error unless told otherwise and hides itself after its time', () => {
    showToast('No network');
    expect(useNotice.getState()).toEqual({ message: 'No network', type: 'error' });
    vi.advanceTimersByTime(NOTICE_VISIBLE_MS - 1);
    expect(useNotice.getState().message).toBe('No network');
    vi.advanceTimersByTime(1);
    expect(useNotice.getState().message).toBeNull();
  });

  it('gives a newer message the full time again', () => {
    showToast('first', 'info');
    vi.advanceTimersByTime(3000);
    showToast('second', 'success');
    vi.advanceTimersByTime(3999);
    expect(useNotice.getState()).toEqual({ message: 'second', type: 'success' });
    vi.advanceTimersByTime(1);
    expect(useNotice.getState().message).toBeNull();
  });

  it('hides at once when closed, and a stale timer does not hide a later message', () => {
    showToast('first');
    hideToast();
    expect(useNotice.getState().message).toBeNull();
    vi.advanceTimersByTime(2000);
    showToast('later');
    vi.advanceTimersByTime(2001);
    expect(useNotice.getState().message).toBe('later');
  });

  it.each([
    ['error', 'role="alert"'],
    ['success', 'role="status"'],
    ['info', 'role="status"'],
  ] as const)('draws a %s message with its own look', (type, role) => {
    const html = renderToStaticMarkup(<NoticeView message="<b>text</b>" type={type} />);
    expect(html).toContain(`notice-${type}`);
    expect(html).toContain(role);
    expect(html).toContain('&lt;b&gt;text&lt;/b&gt;');
  });

  it('draws nothing without a message', () => {
    expect(renderToStaticMarkup(<NoticeView message={null} type="error" />)).toBe('');
  });
});
