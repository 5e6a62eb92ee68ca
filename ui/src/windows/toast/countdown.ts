import { SESSION_LIMIT_S, WARNING_LEAD_S } from '../../recording/session-limit';

// The time left as mm:ss, shown only in hands-free and only in the session's last minute.
export function countdownText(toastStatus: string, durationS: number): string | null {
  const remaining = Math.max(0, SESSION_LIMIT_S - durationS);
  if (toastStatus !== 'recording-handsfree' || remaining > WARNING_LEAD_S) return null;
  const two = (value: number) => String(value).padStart(2, '0');
  return `${two(Math.floor(remaining / 60))}:${two(remaining % 60)}`;
}
