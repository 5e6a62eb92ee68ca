import { useCallback, useEffect, useRef, useState } from 'react';

import { dismissFeatureTip } from '../../bridge/commands';
import { onFeatureTipShown } from '../../bridge/dictation-events';
import { revealOnceDrawn } from '../../bridge/reveal';
import { useTransparentPage } from '../../components/transparent-page';
import { tipDisplayMs } from '../../tips/tip-types';
import { tipView } from './tip-views';
import './feature-tip.css';

// The core shows this window with a tip type; the page draws that tip's view until its time is up
// or the user closes it.
export function FeatureTipPage() {
  useTransparentPage();
  const [tipType, setTipType] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);

  const dismiss = useCallback(async () => {
    clearTimeout(timer.current);
    setTipType(null);
    try {
      await dismissFeatureTip();
    } catch (error) {
      console.error('[FeatureTip] Failed to dismiss:', error);
    }
  }, []);

  useEffect(() => {
    const listening = onFeatureTipShown((shown) => {
      console.log('[FeatureTip] Shown event received, tipType:', shown);
      setTipType(shown);
      void revealOnceDrawn();
      clearTimeout(timer.current);
      timer.current = setTimeout(() => void dismiss(), tipDisplayMs(shown));
    });
    return () => {
      clearTimeout(timer.current);
      void listening.then((unlisten) => unlisten()).catch(() => {});
    };
  }, [dismiss]);

  const View = tipType === null ? undefined : tipView(tipType);
  return (
    <main data-page="feature-tip" className="feature-tip">
      {View && tipType !== null && <View tipType={tipType} dismiss={() => void dismiss()} />}
    </main>
  );
}
