import type { EventReport } from '../bridge/commands';
import { regionConfig } from '../config/region';
import { siteUrl } from '../config/site-url';

export type EventData = Record<string, unknown>;
// A failed report carries the error's text, so the caller can tell a network failure from others.
export type ReportOutcome = { ok: true } | { ok: false; error: string };

export interface ReporterParts {
  credentials(): { uid?: string | null; sid?: string | null };
  terminalId(): Promise<string>;
  platform(): string;
  version(): Promise<string>;
  send(report: EventReport): Promise<unknown>;
  debugLog(message: string): Promise<unknown>;
  now(): number;
}

// The log lines show a user id only as present.
function withoutUserId(data: EventData): EventData {
  return data.uid ? { ...data, uid: 'present' } : data;
}

export function createReporter(parts: ReporterParts) {
  async function report(eventName: string, data: EventData, value: number, extra: EventData): Promise<void> {
    const { uid, sid } = parts.credentials();
    const tid = await parts.terminalId();
    const timestamp = Math.floor(parts.now() / 1000);
    let fullExtra = extra;
    try {
      fullExtra = { platform: parts.platform(), version: await parts.version(), ...extra };
    } catch (error) {
      console.warn('[Analytics] Failed to fetch system info:', error);
    }
    const shown = withoutUserId(data);
    console.log('[Analytics] Report event:', { eventName, eventData: shown });
    parts.debugLog(`[Analytics] ${eventName}: ${JSON.stringify(shown)}`).catch(() => {});
    await parts.send({
      apiUrl: siteUrl(),
      eventName,
      text: JSON.stringify(data),
      projectName: regionConfig().projectName,
      userId: uid ?? null,
      sid: sid ?? null,
      tid,
      timestamp,
      value,
      extra: JSON.stringify(fullExtra),
    });
  }

  // For callers that must tell the user whether the report went out.
  async function reportEventWithOutcome(
    eventName: string,
    data: EventData = {},
    value = 1,
    extra: EventData = {},
  ): Promise<ReportOutcome> {
    try {
      await report(eventName, data, value, extra);
      return { ok: true };
    } catch (error) {
      console.warn('[Analytics] Failed to report event:', error);
      return { ok: false, error: error instanceof Error ? error.message : String(error) };
    }
  }

  // Never rejects: a report that cannot be sent is dropped after its console warning.
  async function reportEvent(eventName: string, data: EventData = {}, value = 1, extra: EventData = {}): Promise<void> {
    await reportEventWithOutcome(eventName, data, value, extra);
  }

  return { reportEvent, reportEventWithOutcome };
}
