import { ArrowLeft, Folder, Package, Scissors, Smile } from 'lucide-react';
import { useEffect, useLayoutEffect, useState, type RefObject } from 'react';
import { Trans, useTranslation } from 'react-i18next';

import { SplitLayout, type StepProps } from '../step-layouts';
import { measureLabel, measureTextEnd } from './hint-mirror';
import { hintLabelWidth, placeHint, type HintPlacement } from './hint-placement';
import { ContinueButton, TrySaying, TryTextBox, quoted, useHotkeyLabel } from './try-parts';
import { useTryBox } from './use-try-box';

// A text field keeps its selection to itself; everything else is the document's selection.
function pageSelectionHasText(document: Document): boolean {
  const active = document.activeElement;
  if (active instanceof HTMLTextAreaElement || active instanceof HTMLInputElement) {
    const { selectionStart, selectionEnd, value } = active;
    if (selectionStart !== null && selectionEnd !== null && selectionEnd > selectionStart)
      return value.slice(selectionStart, selectionEnd).trim() !== '';
  }
  return (document.getSelection()?.toString() ?? '').trim() !== '';
}

// Step 8: select the text in a chat box and say how to change it.
export function CommandTry({ next }: StepProps) {
  const { t, i18n } = useTranslation();
  const hotkey = useHotkeyLabel();
  const [resultArrived, setResultArrived] = useState(false);
  const [selecting, setSelecting] = useState(false);
  const { content, setContent, box } = useTryBox(t('onboarding.v2.command.example_text'), {
    log: '[Command] Received recognition event',
    actions: ['pasted', 'replaced'],
    mode: 'replace',
    onResult: () => setResultArrived(true),
  });

  useEffect(() => {
    const follow = () => setSelecting(pageSelectionHasText(document));
    // Selections inside the text box are announced at the box; capture sees those too.
    document.addEventListener('selectionchange', follow, true);
    return () => document.removeEventListener('selectionchange', follow, true);
  }, []);

  const hintShown = !resultArrived && !selecting;

  return (
    <SplitLayout
      title={<Trans i18nKey="onboarding.v2.command.title" values={{ hotkey }} components={[<span className="try-green" />]} />}
      description={t('onboarding.v2.command.desc')}
      controls={
        <>
          {!hintShown && <TrySaying>{quoted(t('onboarding.v2.command.example_50_words'))}</TrySaying>}
          <ContinueButton next={next} />
        </>
      }
      visual={
        <div className="chat-mock">
          <div className="chat-header">{t('onboarding.v2.command.wechat')}</div>
          <div className="chat-messages">
            <span className="chat-avatar" />
            <span className="chat-bubble">{t('onboarding.v2.command.example_question')}</span>
          </div>
          <div className="chat-toolbar">
            <Smile size={18} />
            <Package size={18} />
            <Folder size={18} />
            <Scissors size={18} />
          </div>
          <div className="chat-input">
            <TryTextBox box={box} content={content} setContent={setContent} className="try-box chat-box" />
            {hintShown && <PointerHint box={box} text={content} language={i18n.language} />}
          </div>
        </div>
      }
    />
  );
}

function PointerHint({ box, text, language }: { box: RefObject<HTMLTextAreaElement | null>; text: string; language: string }) {
  const { t } = useTranslation();
  const label = t('onboarding.v2.command.selected_text');
  const [placement, setPlacement] = useState<HintPlacement | null>(null);

  useLayoutEffect(() => {
    const element = box.current;
    if (!element) return;
    const marker = measureTextEnd(element, text);
    setPlacement(placeHint(marker, hintLabelWidth(measureLabel(document, label)), element.clientWidth));
  }, [box, text, label, language]);

  if (!placement) return null;
  return (
    <div
      className={placement.overflow ? 'command-hint command-hint-below' : 'command-hint'}
      data-testid="command-hint"
      data-overflow={placement.overflow}
      style={{ left: placement.left, top: placement.top }}
    >
      <ArrowLeft size={18} className="command-hint-arrow" />
      <span className="command-hint-label">{label}</span>
    </div>
  );
}
