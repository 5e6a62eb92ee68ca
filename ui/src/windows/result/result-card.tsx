import { useRef, type CSSProperties, type MouseEvent, type Ref } from 'react';
import { useTranslation } from 'react-i18next';

import { DRAG_REGION_ATTRIBUTE } from '../../bridge/drag-region';
import { openUrl } from '../../bridge/plugins/opener';
import { regionConfig } from '../../config/region';
import { useMarkdownView } from './lazy-markdown-view';
import { hasOriginal, type ResultState, type ResultTab } from './result-state';

export interface ResultCardProps {
  state: ResultState;
  ready: boolean;
  // On macOS the card's visibility is switched instead of its opacity.
  hideByVisibility: boolean;
  cardRef: Ref<HTMLElement>;
  onTab(tab: ResultTab): void;
  onCopy(): void;
  onClose(): void;
}

function WaveformIcon() {
  return (
    <svg className="result-icon" viewBox="0 0 24 24" aria-hidden="true">
      <path d="M2 13a2 2 0 0 0 2-2V7a2 2 0 0 1 4 0v13a2 2 0 0 0 4 0V4a2 2 0 0 1 4 0v13a2 2 0 0 0 4 0v-4a2 2 0 0 1 2-2" />
    </svg>
  );
}

function CheckIcon() {
  return (
    <svg className="result-icon" viewBox="0 0 24 24" aria-hidden="true">
      <path d="M5 13l4 4L19 7" />
    </svg>
  );
}

// A link in the text never navigates the page: its target goes to the system's handler, which the
// core limits to web and mail addresses. An emptied target opens nothing.
function openLinkInstead(event: MouseEvent) {
  const link = (event.target as Element).closest('a');
  if (!link) return;
  event.preventDefault();
  const target = link.getAttribute('href');
  if (!target) return;
  openUrl(target).catch((error: unknown) => console.error('[Result] Failed to open link:', error));
}

// A middle click would open the link in a new web view.
function keepLinkInPage(event: MouseEvent) {
  if ((event.target as Element).closest('a')) event.preventDefault();
}

function Rendering({ text, shown }: { text: string; shown: boolean }) {
  const MarkdownView = useMarkdownView(text !== '');
  return (
    <div className="result-rendering result-markdown" data-shown={shown} aria-hidden={!shown} inert={!shown}>
      {MarkdownView && <MarkdownView text={text} />}
    </div>
  );
}

// The dark card at the bottom of the window: name, optional tabs, the text, Copy and Close.
export function ResultCard({ state, ready, hideByVisibility, cardRef, onTab, onCopy, onClose }: ResultCardProps) {
  const { t } = useTranslation();
  const box = useRef<HTMLDivElement>(null);
  const tabs = hasOriginal(state);

  const selectTab = (tab: ResultTab) => {
    onTab(tab);
    if (box.current) box.current.scrollTop = 0;
  };

  const visibility: CSSProperties = hideByVisibility ? { visibility: ready ? 'visible' : 'hidden' } : { opacity: ready ? 1 : 0 };
  return (
    <section className="result-card" ref={cardRef} data-ready={ready} style={visibility}>
      <header className="result-header" {...{ [DRAG_REGION_ATTRIBUTE]: '' }}>
        <WaveformIcon />
        <span>{regionConfig().appName}</span>
      </header>
      <div className="result-body">
        {tabs && (
          <div className="result-tabs" role="tablist">
            {(['normalized', 'original'] as const).map((tab) => (
              <button
                key={tab}
                type="button"
                role="tab"
                className="result-tab"
                aria-selected={state.tab === tab}
                onClick={() => selectTab(tab)}
              >
                {t(tab === 'normalized' ? 'result.tab_normalized' : 'result.tab_original')}
              </button>
            ))}
          </div>
        )}
        <div className="result-content" ref={box} onClick={openLinkInstead} onAuxClick={keepLinkInPage}>
          <div className="result-renderings">
            <Rendering text={state.text} shown={!tabs || state.tab === 'normalized'} />
            {tabs && <Rendering text={state.original} shown={state.tab === 'original'} />}
          </div>
        </div>
      </div>
      <div className="result-actions">
        <button
          type="button"
          className="result-button"
          data-copied={state.copied}
          title={`${t('common.copy')} (Ctrl+C)`}
          onClick={onCopy}
        >
          {state.copied && <CheckIcon />}
          {t(state.copied ? 'common.copied' : 'common.copy')}
        </button>
        <button type="button" className="result-button" title={`${t('common.close')} (Esc)`} onClick={onClose}>
          {t('common.close')}
        </button>
      </div>
    </section>
  );
}
