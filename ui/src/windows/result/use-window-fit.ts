import { useEffect, useState, type RefObject } from 'react';

import { fitResultWindow } from '../../bridge/commands';

// The card sits 8 px above the window's bottom edge and gets 8 px of free space above it.
export const FIT_MARGIN = 16;

function afterTwoFrames(run: () => void): () => void {
  let frame = requestAnimationFrame(() => {
    frame = requestAnimationFrame(run);
  });
  return () => cancelAnimationFrame(frame);
}

// A window still smaller than new content clips the card: its scroll height is what the content needs.
function cardHeight(card: HTMLElement | null): number | null {
  if (!card) return null;
  return card.scrollHeight > card.clientHeight ? card.scrollHeight : card.getBoundingClientRect().height;
}

// Asks the core to fit the window's height to the card once for each `serial` that shows text, and
// answers whether the card may be seen: only once that fit answered (either way), so the card never
// shows in a window of the wrong height. Two frames let layout and the first paint settle first.
export function useWindowFit(card: RefObject<HTMLElement | null>, serial: number, hasText: boolean): boolean {
  const [fitted, setFitted] = useState<number | null>(null);

  useEffect(() => {
    if (!hasText) return;
    let current = true;
    const done = () => {
      if (current) setFitted(serial);
    };
    const cancel = afterTwoFrames(() => {
      const height = cardHeight(card.current);
      if (height === null) return done();
      fitResultWindow(height + FIT_MARGIN)
        .catch((error: unknown) => console.error('[Result] Failed to fit the window:', error))
        .finally(done);
    });
    return () => {
      current = false;
      cancel();
    };
  }, [card, serial, hasText]);

  return hasText && fitted === serial;
}
