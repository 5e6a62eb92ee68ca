import { useEffect, useState } from 'react';

// Markdown, GFM and KaTeX with its stylesheet and fonts are loaded with the first text the result
// window shows, so no other window (nor this one before an answer) carries them.
type View = typeof import('./markdown-view').MarkdownView;

let loading: Promise<View> | undefined;
let loaded: View | undefined;

function loadMarkdownView(): Promise<View> {
  loading ??= Promise.all([import('./markdown-view'), import('katex/dist/katex.min.css')]).then(
    ([module]) => (loaded = module.MarkdownView),
  );
  return loading;
}

// The Markdown view once it has loaded, null before; starts loading it once `wanted`. Every caller
// gets it in the same render, so the page can wait for it before it measures the card.
export function useMarkdownView(wanted: boolean): View | null {
  const [view, setView] = useState<View | null>(() => loaded ?? null);
  useEffect(() => {
    if (!wanted || view) return;
    let current = true;
    loadMarkdownView().then(
      (loadedView) => current && setView(() => loadedView),
      (error: unknown) => console.error('[Result] Failed to load the Markdown view:', error),
    );
    return () => {
      current = false;
    };
  }, [wanted, view]);
  return view;
}
