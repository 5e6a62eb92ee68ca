import { useEffect, useRef } from 'react';

import { barOpacity, levelTargets, restingBars, springStep, type Bar } from './bar-motion';
import styles from './toast-pill.module.css';

export interface MotionSource {
  now(): number;
  random(): number;
}

const PAGE_MOTION: MotionSource = { now: Date.now, random: Math.random };
const SETTLED_PX = 0.001;

// A group of level bars; it starts from rest each time it is mounted. The frame loop writes the
// heights straight into the elements: one small redraw per frame, without a render of the page.
export function LevelBars({ count, phase, gap, level, motion = PAGE_MOTION }: {
  count: number;
  phase: number;
  gap: number;
  level: number;
  motion?: MotionSource;
}) {
  const bars = useRef<Bar[]>([]);
  if (bars.current.length !== count) bars.current = restingBars(count);
  const elements = useRef<(HTMLSpanElement | null)[]>([]);

  useEffect(() => {
    let frame = requestAnimationFrame(function step() {
      bars.current.forEach((bar, i) => {
        const before = bar.height;
        springStep(bar);
        const element = elements.current[i];
        // A settled bar needs no redraw.
        if (!element || Math.abs(bar.height - before) < SETTLED_PX) return;
        element.style.height = `${bar.height}px`;
        element.style.opacity = String(barOpacity(bar.height));
      });
      frame = requestAnimationFrame(step);
    });
    return () => cancelAnimationFrame(frame);
  }, [count]);

  useEffect(() => {
    const targets = levelTargets(level, count, phase, motion.now(), motion.random);
    bars.current.forEach((bar, i) => (bar.target = targets[i]!));
  }, [level, count, phase, motion]);

  return (
    <span className={styles.bars} style={{ gap }} data-bars={count}>
      {bars.current.map((bar, i) => (
        <span
          key={i}
          ref={(element) => void (elements.current[i] = element)}
          className={styles.bar}
          style={{ height: bar.height, opacity: barOpacity(bar.height) }}
        />
      ))}
    </span>
  );
}
