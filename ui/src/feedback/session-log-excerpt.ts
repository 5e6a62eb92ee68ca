const SESSION_START = '========== Recording Session Start ==========';
const SESSION_END = '========== Recording Session End ==========';
const FALLBACK_LINES = 200;

// The part of the debug log that belongs to one dictation: the newest complete session whose lines
// hold the start of the dictation's text, else the log's last 200 lines.
export function sessionLogExcerpt(log: string, recordText: string): string {
  const lines = log.split('\n');
  const needle = recordText.slice(0, 20);
  let pendingEnd: number | null = null;
  for (let i = lines.length - 1; i >= 0; i--) {
    const line = lines[i]!;
    if (line.includes(SESSION_END)) {
      pendingEnd ??= i;
    } else if (line.includes(SESSION_START) && pendingEnd !== null) {
      const candidate = lines.slice(i, pendingEnd + 1).join('\n');
      if (candidate.includes(needle)) return candidate;
      pendingEnd = null;
    }
  }
  return lines.slice(-FALLBACK_LINES).join('\n');
}
