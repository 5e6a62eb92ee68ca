// The result window's state and the rules every content source shares. Pure: the page keeps one
// `ResultState` and replaces it through these functions.
import type { ResultContent } from '../../bridge/commands';

export type ResultTab = 'normalized' | 'original';

// Content as the core hands it over; with `isError`, `text` is a translation key.
export interface DeliveredContent {
  text: string;
  original: string | null;
  language: string;
  isError: boolean;
}

export interface ResultState {
  text: string; // the processed text, or an error's translated message
  original: string | null;
  language: string; // diagnostics only; nothing shows it
  isError: boolean;
  tab: ResultTab;
  copied: boolean;
  // Counts every change of what the card shows; the window is fitted once per value.
  serial: number;
}

export const EMPTY_RESULT: ResultState = {
  text: '',
  original: null,
  language: '',
  isError: false,
  tab: 'normalized',
  copied: false,
  serial: 0,
};

// "result-show" and the pending result: an empty or absent original means there is none.
export function fromResultContent(content: ResultContent): DeliveredContent {
  return {
    text: content.text ?? '',
    original: content.original_text || null,
    language: content.language ?? '',
    isError: content.is_error === true,
  };
}

// New content opens on the processed text with the copied mark off. The event and the core's script
// call often bring the same content twice: that changes nothing, so the window is not fitted again.
export function withContent(state: ResultState, delivered: DeliveredContent, translate: (key: string) => string): ResultState {
  const next = {
    text: delivered.isError ? translate(delivered.text) : delivered.text,
    original: delivered.original,
    language: delivered.language,
    isError: delivered.isError,
  };
  const same =
    next.text === state.text &&
    next.original === state.original &&
    next.language === state.language &&
    next.isError === state.isError;
  if (same) return state;
  return { ...next, tab: 'normalized', copied: false, serial: state.serial + 1 };
}

// Close and a close request empty the card (the error mark goes with the text; nothing reads it
// without one); the rest waits for the next content.
export function withoutText(state: ResultState): ResultState {
  if (state.text === '' && !state.isError) return state;
  return { ...state, text: '', isError: false, serial: state.serial + 1 };
}

// The original is offered only when it says something the processed text does not.
export function hasOriginal(state: Pick<ResultState, 'text' | 'original'>): state is { text: string; original: string } {
  return state.original !== null && state.original !== state.text;
}

export function copiedText(state: ResultState): string {
  return state.tab === 'original' && state.original !== null ? state.original : state.text;
}
