import { useEffect, useRef, useState } from 'react';

import { onPipelineComplete, type PipelineCompletePayload } from '../../../bridge/dictation-events';
import { textForBox, withDictatedText } from './dictated-text';

// The core has already pasted when it announces the result; this lets the paste reach the box
// before its content is compared.
const PASTE_SETTLE_MS = 150;

// Logs every dictation result while the try is shown (`log` opens the line) and hands it on.
export function usePipelineResults(log: string, handle: (result: PipelineCompletePayload) => void = () => {}) {
  const latest = useRef(handle);
  latest.current = handle;
  useEffect(() => {
    const listening = onPipelineComplete((result) => {
      // The user's words stay out of the logs: the action and the text's length say enough.
      console.log(log, { action: result.action, textLength: result.text?.length ?? 0 });
      latest.current(result);
    });
    return () => void listening.then((unlisten) => unlisten()).catch(() => {});
  }, [log]);
}

export interface TryBoxOptions {
  log: string;
  // The results whose text belongs in the box, and whether it goes after the content or replaces it.
  actions: readonly string[];
  mode: 'append' | 'replace';
  // Every result, whatever its action.
  onResult?: (result: PipelineCompletePayload) => void;
}

// A try's text box and the dictation results it takes while the try is shown.
export function useTryBox(initial: string, { log, actions, mode, onResult }: TryBoxOptions) {
  const [content, setContent] = useState(initial);
  const box = useRef<HTMLTextAreaElement>(null);
  const timers = useRef(new Set<number>());
  useEffect(() => {
    const pending = timers.current;
    return () => pending.forEach((timer) => window.clearTimeout(timer));
  }, []);

  usePipelineResults(log, (result) => {
    onResult?.(result);
    const text = textForBox(result, actions);
    if (text === null) return;
    const timer = window.setTimeout(() => {
      timers.current.delete(timer);
      setContent((current) => withDictatedText(current, text, mode));
      box.current?.focus();
    }, PASTE_SETTLE_MS);
    timers.current.add(timer);
  });

  return { content, setContent, box };
}
