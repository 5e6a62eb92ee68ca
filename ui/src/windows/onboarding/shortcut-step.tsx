import { Keyboard } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { Trans, useTranslation } from 'react-i18next';

import { onHotkeyState } from '../../bridge/app-events';
import { useSettingsStore } from '../../stores';
import { ShortcutDialog } from './shortcut-dialog';
import { ShortcutDrawing } from './shortcut-drawing';
import { pressMatches, shortcutCodes } from './shortcut-keys';
import { SplitLayout, StepButton, type StepProps } from './step-layouts';

import './shortcut-step.css';

// The physical codes held now, from the page's own key events and, while another application has
// the focus, from the core's word that the shortcut is down.
function useHeldCodes() {
  const hotkey = useSettingsStore((state) => state.hotkey);
  const current = useRef(hotkey);
  current.current = hotkey;
  const [held, setHeld] = useState<ReadonlySet<string>>(() => new Set());

  useEffect(() => {
    const change = (codes: readonly string[], down: boolean) =>
      setHeld((before) => {
        const after = new Set(before);
        for (const code of codes) {
          if (down) after.add(code);
          else after.delete(code);
        }
        return after;
      });
    const onKeyDown = (event: KeyboardEvent) => {
      change([event.code], true);
      // Typing the shortcut into the page would act on whatever has the focus.
      if (pressMatches(event, current.current)) event.preventDefault();
    };
    const onKeyUp = (event: KeyboardEvent) => change([event.code], false);
    window.addEventListener('keydown', onKeyDown);
    window.addEventListener('keyup', onKeyUp);
    const listening = onHotkeyState((state) => change(shortcutCodes(current.current), state === 'pressed'));
    return () => {
      window.removeEventListener('keydown', onKeyDown);
      window.removeEventListener('keyup', onKeyUp);
      void listening.then((unlisten) => unlisten()).catch(() => {});
    };
  }, []);

  return { hotkey, held };
}

// Step 4: the shortcut lights up when pressed, and can be changed to one that works.
export function ShortcutStep({ next }: StepProps) {
  const { t } = useTranslation();
  const { hotkey, held } = useHeldCodes();
  const [changing, setChanging] = useState(false);

  const description = (
    <>
      <Trans i18nKey="onboarding.v2.keyboard.recommendation_v2" components={{ 1: <code className="shortcut-chip" /> }} />
      <br />
      {t('onboarding.hotkey.visual_check')}
    </>
  );

  return (
    <>
      <SplitLayout
        title={t('onboarding.hotkey.title')}
        description={description}
        controls={
          <div className="shortcut-controls">
            <StepButton onClick={next}>{t('common.yes')}</StepButton>
            <button type="button" className="shortcut-change" onClick={() => setChanging(true)}>
              <Keyboard size={16} />
              {t('onboarding.hotkey.change_hotkey')}
            </button>
          </div>
        }
        visual={<ShortcutDrawing hotkey={hotkey} held={held} />}
      />
      {changing && <ShortcutDialog current={hotkey} held={held} onClose={() => setChanging(false)} />}
    </>
  );
}
