import { Check, Copy, Flag, Sparkles, Trash2 } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { DialogOverlay } from '../../components/dialog-overlay';
import { FeedbackDialog } from '../../feedback';
import { useHistoryStore, type HistoryRecord } from '../../stores';
import { relativeTime } from './relative-time';

const SHOWN = 2;
const MARK_MS = 2000;

type Mark = { id: string; button: 'report' | 'polished' | 'copy' };

function useMark(): [Mark | null, (mark: Mark) => void] {
  const [mark, setMark] = useState<Mark | null>(null);
  useEffect(() => {
    if (!mark) return;
    const timer = setTimeout(() => setMark(null), MARK_MS);
    return () => clearTimeout(timer);
  }, [mark]);
  return [mark, setMark];
}

export function RecentHistory({ dimmed }: { dimmed: boolean }) {
  const { t } = useTranslation();
  const records = useHistoryStore((state) => state.records);
  const deleteRecord = useHistoryStore((state) => state.deleteRecord);
  const clearHistory = useHistoryStore((state) => state.clearHistory);
  const [mark, setMark] = useMark();
  const [reported, setReported] = useState<HistoryRecord | null>(null);
  const [confirming, setConfirming] = useState(false);

  if (records.length === 0) return null;
  const now = new Date();

  // The web view grants clipboard access only inside the click itself.
  const copy = (record: HistoryRecord, button: Mark['button'], text: string) =>
    navigator.clipboard.writeText(text).then(
      () => setMark({ id: record.id, button }),
      (error) => console.error('[Home] Copy failed:', error),
    );
  const marked = (record: HistoryRecord, button: Mark['button']) => mark?.id === record.id && mark.button === button;
  const icon = (record: HistoryRecord, button: Mark['button'], Icon: typeof Copy) =>
    marked(record, button) ? <Check size={14} aria-hidden="true" /> : <Icon size={14} aria-hidden="true" />;

  return (
    <section className="home-history" style={{ opacity: dimmed ? 0.4 : 1 }}>
      <header>
        <h2>{t('home.recent_tovies')}</h2>
        <button
          type="button"
          className="home-history-clear"
          title={t('history.clear_all')}
          aria-label={t('history.clear_all')}
          onClick={() => setConfirming(true)}
        >
          <Trash2 size={14} aria-hidden="true" />
        </button>
      </header>
      <ul>
        {records.slice(0, SHOWN).map((record) => (
          <li key={record.id} className="home-history-row" data-record={record.id}>
            <span className="home-history-text" title={record.text}>
              {record.text}
            </span>
            <span className="home-history-time">{relativeTime(record.timestamp, now, t)}</span>
            <span className="home-history-actions">
              <button type="button" title={t('feedback.report')} aria-label={t('feedback.report')} onClick={() => setReported(record)}>
                {icon(record, 'report', Flag)}
              </button>
              {record.polishedText && (
                <button
                  type="button"
                  title={t('history.copy_polished')}
                  aria-label={t('history.copy_polished')}
                  onClick={() => void copy(record, 'polished', record.polishedText!)}
                >
                  {icon(record, 'polished', Sparkles)}
                </button>
              )}
              <button
                type="button"
                title={t('common.copy')}
                aria-label={t('common.copy')}
                onClick={() => void copy(record, 'copy', record.text)}
              >
                {icon(record, 'copy', Copy)}
              </button>
              <button
                type="button"
                title={t('history.delete')}
                aria-label={t('history.delete')}
                onClick={() => deleteRecord(record.id)}
              >
                <Trash2 size={14} aria-hidden="true" />
              </button>
            </span>
          </li>
        ))}
      </ul>
      {confirming && (
        <DialogOverlay onClose={() => setConfirming(false)}>
          <div className="home-dialog" role="alertdialog">
            <h2>{t('history.clear_confirm_title')}</h2>
            <p>{t('history.clear_confirm_message')}</p>
            <div className="home-dialog-actions">
              <button type="button" onClick={() => setConfirming(false)}>
                {t('common.cancel')}
              </button>
              <button
                type="button"
                className="home-danger"
                onClick={() => {
                  clearHistory();
                  setConfirming(false);
                }}
              >
                {t('history.clear_all')}
              </button>
            </div>
          </div>
        </DialogOverlay>
      )}
      <FeedbackDialog
        open={reported !== null}
        record={reported ?? undefined}
        onClose={() => setReported(null)}
        onSubmitted={() => reported && setMark({ id: reported.id, button: 'report' })}
      />
    </section>
  );
}
