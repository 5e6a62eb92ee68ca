type Translate = (key: string) => string;

const MINUTE = 60_000;
const HOUR = 3_600_000;

// Whole calendar days between two local dates, counted on the calendar so a daylight-saving change
// in between cannot shorten a day.
function calendarDaysBetween(earlier: Date, later: Date): number {
  const day = (date: Date) => Date.UTC(date.getFullYear(), date.getMonth(), date.getDate());
  return Math.round((day(later) - day(earlier)) / 86_400_000);
}

// When a dictation happened, as the history list says it. Dates and times use the web view's own
// locale, not the interface language.
export function relativeTime(timestamp: number, now: Date, t: Translate, locale?: string): string {
  const difference = now.getTime() - timestamp;
  const minutes = Math.floor(difference / MINUTE);
  if (minutes < 1) return t('history.time.just_now');
  if (minutes < 60) return `${minutes}${t('history.time.minutes_ago')}`;
  const hours = Math.floor(difference / HOUR);
  if (hours < 24) return `${hours}${t('history.time.hours_ago')}`;

  const when = new Date(timestamp);
  const days = calendarDaysBetween(when, now);
  const time: Intl.DateTimeFormatOptions = { hour: '2-digit', minute: '2-digit' };
  if (days === 1) return `${t('history.yesterday')} ${when.toLocaleTimeString(locale, time)}`;
  if (days >= 2 && days <= 6) return `${days}${t('history.time.days_ago')}`;
  const date: Intl.DateTimeFormatOptions = { month: 'numeric', day: 'numeric', ...time };
  if (when.getFullYear() === now.getFullYear()) return when.toLocaleString(locale, date);
  return when.toLocaleString(locale, { year: 'numeric', ...date });
}
