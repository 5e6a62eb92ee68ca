import type { PipelineCompletePayload } from '../../../bridge/dictation-events';

// The text a try's box takes from a finished dictation, or null when the result is not for the box
// (another action, or nothing recognised).
export function textForBox(result: PipelineCompletePayload, actions: readonly string[]): string | null {
  if (!actions.includes(result.action)) return null;
  return result.text ? result.text : null;
}

// The core pastes into the focused control itself; the box only takes the text when that paste did
// not land in it (the focus was elsewhere).
export function withDictatedText(content: string, text: string, mode: 'append' | 'replace'): string {
  if (content.includes(text)) return content;
  return mode === 'append' ? content + text : text;
}
