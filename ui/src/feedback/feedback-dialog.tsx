import { Check, Plus, X } from 'lucide-react';
import { useEffect, useRef, useState, type ChangeEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { reportEventWithOutcome } from '../analytics';
import { getSessionLog, logFromFrontend } from '../bridge/commands';
import { DialogOverlay } from '../components/dialog-overlay';
import { siteUrl } from '../config/site-url';
import { showToast } from '../notice';
import { settings } from '../stores';
import { convertPick, MAX_SCREENSHOTS, type Screenshot } from './screenshots';
import {
  PROBLEM_TYPES,
  submitAppFeedback,
  submitRecordFeedback,
  type FeedbackRecord,
  type ProblemType,
  type SubmitParts,
  type SubmitResult,
} from './submit';
import { uploadScreenshot } from './upload';
import './feedback-dialog.css';

const CLOSE_AFTER_SUCCESS_MS = 1500;
const FOCUS_DELAY_MS = 50;

const coreParts: SubmitParts = {
  debugLog: logFromFrontend,
  sessionLog: getSessionLog,
  report: reportEventWithOutcome,
  upload: (dataUrl) => uploadScreenshot(dataUrl, siteUrl()),
  polishMode: () => settings.store.getState().toviSettingCache.polishMode,
};

export interface FeedbackDialogProps {
  open: boolean;
  onClose(): void;
  mode?: 'record' | 'app';
  record?: FeedbackRecord;
  onSubmitted?(): void;
}

export function FeedbackDialog({ open, onClose, mode = 'record', record, onSubmitted }: FeedbackDialogProps) {
  const { t } = useTranslation();
  const [type, setType] = useState<ProblemType>('option_paste_failed');
  const [description, setDescription] = useState('');
  const [screenshots, setScreenshots] = useState<Screenshot[]>([]);
  const [submitting, setSubmitting] = useState(false);
  const [submitted, setSubmitted] = useState(false);
  const textBox = useRef<HTMLTextAreaElement>(null);
  const picker = useRef<HTMLInputElement>(null);

  // Every opening starts from a fresh form.
  useEffect(() => {
    if (!open) return;
    setType('option_paste_failed');
    setDescription('');
    setScreenshots([]);
    setSubmitted(false);
    const focus = setTimeout(() => textBox.current?.focus(), FOCUS_DELAY_MS);
    return () => clearTimeout(focus);
  }, [open]);

  // The owner may pass a new close function on every render; the timer must not restart for it.
  const close = useRef(onClose);
  close.current = onClose;
  useEffect(() => {
    if (!submitted) return;
    const timer = setTimeout(() => close.current(), CLOSE_AFTER_SUCCESS_MS);
    return () => clearTimeout(timer);
  }, [submitted]);

  if (!open) return null;

  const blank = description.trim() === '';
  const showTextBox = mode === 'app' || type === 'option_polish_not_ideal' || type === 'option_other';

  const onPick = async (event: ChangeEvent<HTMLInputElement>) => {
    const files = [...(event.target.files ?? [])];
    event.target.value = '';
    const added = await convertPick(files, screenshots.length);
    setScreenshots((current) => [...current, ...added.map((dataUrl) => ({ dataUrl }))].slice(0, MAX_SCREENSHOTS));
  };

  const submit = async () => {
    if (submitting || (mode === 'app' && blank)) return;
    setSubmitting(true);
    try {
      let result: SubmitResult;
      if (mode === 'app') {
        const outcome = await submitAppFeedback(coreParts, description, screenshots);
        setScreenshots(outcome.screenshots);
        result = outcome.result;
      } else {
        result = await submitRecordFeedback(coreParts, record!, type, description);
      }
      if (result.sent) {
        setSubmitted(true);
        onSubmitted?.();
      } else {
        showToast(t(result.problem === 'network' ? 'settings.account.network_error' : 'server.error_generic'));
      }
    } catch (error) {
      console.error('[Feedback] Failed to submit:', error);
    } finally {
      setSubmitting(false);
    }
  };

  return (
    <DialogOverlay onClose={onClose}>
      <div className="feedback-card" role="dialog" aria-modal="true">
        {submitted ? (
          <div className="feedback-success">
            <span className="feedback-success-mark">
              <Check size={24} aria-hidden="true" />
            </span>
            <p>{t(mode === 'app' ? 'feedback.app_success' : 'feedback.success')}</p>
          </div>
        ) : (
          <>
            <h2>{t(mode === 'app' ? 'feedback.app_title' : 'feedback.title')}</h2>
            {mode === 'record' && (
              <div className="feedback-options" role="radiogroup">
                {PROBLEM_TYPES.map((option) => (
                  <label key={option}>
                    <input
                      type="radio"
                      name="feedback-type"
                      checked={type === option}
                      onChange={() => setType(option)}
                    />
                    {t(`feedback.${option}`)}
                  </label>
                ))}
              </div>
            )}
            {showTextBox && (
              <textarea
                ref={textBox}
                className={mode === 'app' ? 'feedback-text feedback-text-app' : 'feedback-text'}
                rows={mode === 'app' ? 4 : 3}
                value={description}
                placeholder={t(
                  mode === 'app'
                    ? 'feedback.app_description_placeholder'
                    : type === 'option_polish_not_ideal'
                      ? 'feedback.polish_not_ideal_placeholder'
                      : 'feedback.description_placeholder',
                )}
                onChange={(event) => setDescription(event.target.value)}
              />
            )}
            {mode === 'app' && (
              <div className="feedback-shots">
                {screenshots.map((shot, index) => (
                  <div key={index} className={shot.failed ? 'feedback-shot feedback-shot-failed' : 'feedback-shot'}>
                    <img src={shot.dataUrl} alt="" />
                    <button
                      type="button"
                      title={t('feedback.remove_image')}
                      aria-label={t('feedback.remove_image')}
                      onClick={() => setScreenshots((current) => current.filter((_, i) => i !== index))}
                    >
                      <X size={12} aria-hidden="true" />
                    </button>
                  </div>
                ))}
                {screenshots.length < MAX_SCREENSHOTS && (
                  <button type="button" className="feedback-add" onClick={() => picker.current?.click()}>
                    <Plus size={14} aria-hidden="true" />
                    {t('feedback.add_screenshot')}
                  </button>
                )}
                <input ref={picker} type="file" accept="image/*" multiple hidden onChange={onPick} />
              </div>
            )}
            <div className="feedback-actions">
              <button type="button" onClick={onClose}>
                {t('common.cancel')}
              </button>
              <button
                type="button"
                className="feedback-submit"
                disabled={submitting || (mode === 'app' && blank)}
                onClick={() => void submit()}
              >
                {submitting ? '...' : t('feedback.submit')}
              </button>
            </div>
          </>
        )}
      </div>
    </DialogOverlay>
  );
}
