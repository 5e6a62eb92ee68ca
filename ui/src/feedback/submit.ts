import type { EventData, ReportOutcome } from '../analytics';
import { NETWORK_FAILURE_MARK } from '../notice/service-failure';
import type { Screenshot } from './screenshots';
import { sessionLogExcerpt } from './session-log-excerpt';
import type { UploadResult } from './upload';

export const PROBLEM_TYPES = ['option_paste_failed', 'option_popup_missing', 'option_polish_not_ideal', 'option_other'] as const;
export type ProblemType = (typeof PROBLEM_TYPES)[number];

export interface FeedbackRecord {
  id: string;
  text: string;
  timestamp: number;
}

export interface SubmitParts {
  debugLog(message: string): Promise<unknown>;
  sessionLog(): Promise<string>;
  report(eventName: string, data: EventData): Promise<ReportOutcome>;
  upload(dataUrl: string): Promise<UploadResult>;
  polishMode(): string;
}

// Why a submission did not go out: "network" when a request could not be made at all.
export type SubmitProblem = 'network' | 'service';

export type SubmitResult = { sent: true } | { sent: false; problem: SubmitProblem };

async function logLine(parts: SubmitParts, line: string): Promise<void> {
  await parts.debugLog(line).catch(() => {});
}

function reported(outcome: ReportOutcome): SubmitResult {
  if (outcome.ok) return { sent: true };
  return { sent: false, problem: outcome.error.includes(NETWORK_FAILURE_MARK) ? 'network' : 'service' };
}

export async function submitRecordFeedback(
  parts: SubmitParts,
  record: FeedbackRecord,
  type: ProblemType,
  description: string,
): Promise<SubmitResult> {
  const described = description === '' ? '' : `, description=${description}`;
  await logLine(
    parts,
    `[Feedback] tovi_feedback: type=${type}, record_id=${record.id}, record_text=${record.text.slice(0, 100)}${described}`,
  );
  let sessionLog = '';
  try {
    sessionLog = sessionLogExcerpt(await parts.sessionLog(), record.text);
  } catch (error) {
    console.error('[Feedback] Failed to get session log:', error);
  }
  return reported(
    await parts.report('tovi_feedback', {
      type,
      ...(description === '' ? {} : { description }),
      polish_mode: parts.polishMode(),
      record_id: record.id,
      record_text: record.text,
      record_timestamp: record.timestamp,
      session_log: sessionLog,
    }),
  );
}

// Uploads what has no address yet; the report goes out only when every screenshot has one. The
// screenshots come back with their addresses and failure marks, so a retry uploads only the rest.
export async function submitAppFeedback(
  parts: SubmitParts,
  description: string,
  screenshots: readonly Screenshot[],
): Promise<{ result: SubmitResult; screenshots: Screenshot[] }> {
  await logLine(parts, `[Feedback] tovi_feedback: type=app_feedback, description=${description}`);
  const uploaded = await Promise.all(
    screenshots.map(async (shot): Promise<[Screenshot, UploadResult | null]> => {
      if (shot.address) return [shot, null];
      const result = await parts.upload(shot.dataUrl);
      return 'address' in result
        ? [{ dataUrl: shot.dataUrl, address: result.address }, result]
        : [{ dataUrl: shot.dataUrl, failed: true }, result];
    }),
  );
  const updated = uploaded.map(([shot]) => shot);
  const failures = uploaded.flatMap(([, result]) => (result && 'failure' in result ? [result.failure] : []));
  if (failures.length > 0) {
    return { result: { sent: false, problem: failures.includes('network') ? 'network' : 'service' }, screenshots: updated };
  }
  const images = updated.map((shot) => shot.address!);
  const result = reported(
    await parts.report('tovi_feedback', { type: 'app_feedback', description, ...(images.length ? { images } : {}) }),
  );
  return { result, screenshots: updated };
}
