// The result window's page: text the core shows instead of pasting it (an answer, text for a control
// that takes none, a failed recognition's message). The core shows and places the window; the page
// renders, fits the window's height to the card, copies, and hides the window again.
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { onResultHide, onResultShow } from '../../bridge/app-events';
import { clearPendingResult, getPendingResult } from '../../bridge/commands';
import { platform } from '../../bridge/core';
import type { UnlistenFn } from '../../bridge/events';
import { writeText } from '../../bridge/plugins/clipboard';
import { getCurrentWindow } from '../../bridge/windows';
import { useMarkdownView } from './lazy-markdown-view';
import { ResultCard } from './result-card';
import {
  EMPTY_RESULT,
  copiedText,
  fromResultContent,
  withContent,
  withoutText,
  type DeliveredContent,
  type ResultState,
} from './result-state';
import { useWindowFit } from './use-window-fit';
import './result-page.css';

// How long the Copy button shows that it copied.
const COPIED_MS = 2000;

// The core calls this by evaluating a script when the window is already visible.
type UpdateResultContent = (text: string, originalText: string | null, language: string, isError?: boolean) => void;

declare global {
  interface Window {
    __updateResultContent?: UpdateResultContent;
  }
}

const logFailure = (what: string) => (error: unknown) => console.error(`[Result] ${what}:`, error);

async function clearPending() {
  await clearPendingResult().catch(logFailure('Failed to clear the pending result'));
}

// Hides this window; answers whether it is hidden.
async function hideWindow(): Promise<boolean> {
  try {
    await getCurrentWindow().hide();
    return true;
  } catch (error) {
    logFailure('Failed to hide the window')(error);
    return false;
  }
}

function hasSelection(): boolean {
  return (window.getSelection()?.toString() ?? '') !== '';
}

export function ResultPage() {
  const { i18n } = useTranslation();
  const [state, setState] = useState<ResultState>(EMPTY_RESULT);
  // Listeners installed once read the state of the latest render.
  const latest = useRef(state);
  latest.current = state;
  const card = useRef<HTMLElement>(null);
  const copiedTimer = useRef<ReturnType<typeof setTimeout>>(undefined);
  // The card is measured once the Markdown view has loaded and drawn the text.
  const markdownView = useMarkdownView(state.text !== '');
  const ready = useWindowFit(card, state.serial, state.text !== '' && markdownView !== null);

  const show = (delivered: DeliveredContent) => setState((current) => withContent(current, delivered, (key) => i18n.t(key)));

  const copy = async () => {
    const current = latest.current;
    if (!current.text) return;
    try {
      await writeText(copiedText(current));
    } catch (error) {
      return logFailure('Failed to copy')(error);
    }
    setState((s) => ({ ...s, copied: true }));
    clearTimeout(copiedTimer.current);
    copiedTimer.current = setTimeout(() => setState((s) => ({ ...s, copied: false })), COPIED_MS);
  };

  // The core is not told: its pending and current results stay as they are.
  const close = async () => {
    if (await hideWindow()) setState(withoutText);
  };

  // Handlers installed once call the functions of the latest render.
  const actions = useRef({ show, copy, close });
  actions.current = { show, copy, close };

  useEffect(() => {
    document.documentElement.style.background = 'transparent';
    document.body.style.background = 'transparent';
    const act = () => actions.current;

    window.__updateResultContent = (text, originalText, language, isError) =>
      act().show({ text, original: originalText ?? null, language: language ?? '', isError: Boolean(isError) });

    let active = true;
    const listening: Promise<UnlistenFn>[] = [
      onResultShow((content) => {
        act().show(fromResultContent(content));
        void clearPending();
      }),
      onResultHide(() => void hideWindow()),
      // The window is never destroyed: a close request hides it and empties the card.
      getCurrentWindow().onCloseRequested(async () => {
        await hideWindow();
        setState(withoutText);
      }),
    ];

    // A pending result with no text is left where it is.
    const takePendingResult = async () => {
      const pending = await getPendingResult().catch(logFailure('Failed to get the pending result'));
      if (!active || !pending?.text) return;
      act().show(fromResultContent(pending));
      await clearPending();
    };
    void Promise.allSettled(listening).then(takePendingResult);

    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === 'Escape') {
        void act().close();
      } else if (event.ctrlKey && (event.key === 'c' || event.key === 'C') && !hasSelection()) {
        // With a selection the web view copies just that.
        event.preventDefault();
        void act().copy();
      }
    };
    window.addEventListener('keydown', onKeyDown);

    return () => {
      active = false;
      delete window.__updateResultContent;
      window.removeEventListener('keydown', onKeyDown);
      clearTimeout(copiedTimer.current);
      for (const promise of listening) void promise.then((unlisten) => unlisten()).catch(() => {});
    };
  }, []);

  return (
    <main className="result-page" data-page="result">
      {state.text !== '' && (
        <ResultCard
          state={state}
          ready={ready}
          hideByVisibility={platform() === 'macos'}
          cardRef={card}
          onTab={(tab) => setState((s) => ({ ...s, tab }))}
          onCopy={() => void copy()}
          onClose={() => void close()}
        />
      )}
    </main>
  );
}
