import { useEffect, useRef, useState } from 'react';

import { listAudioInputDevices, setAudioInputDevice, startMicTest, stopMicTest, type AudioInputDevice } from '../../bridge/commands';
import { onMicLevel } from '../../bridge/dictation-events';
import type { UnlistenFn } from '../../bridge/events';
import { isHeard, levelTarget, meterFrame, restingHeights } from './mic-meter';

// Where the meter takes its time, its noise and its display frames from; tests hand in their own.
export interface MeterClock {
  now(): number;
  random(): number;
  // Calls `draw` at the next display frame; the returned function cancels that.
  frame(draw: () => void): () => void;
}

export const PAGE_METER_CLOCK: MeterClock = {
  now: () => performance.now(),
  random: Math.random,
  frame(draw) {
    const id = requestAnimationFrame(draw);
    return () => cancelAnimationFrame(id);
  },
};

export interface MicTest {
  devices: AudioInputDevice[];
  // The device the user knows as the one tested; null until the list arrives.
  deviceName: string | null;
  heard: boolean;
  heights: number[];
  // Restarts the test after the core took the new device; throws the core's error.
  chooseDevice(name: string): Promise<void>;
}

// The microphone test of the step: it runs exactly while the component is mounted and the page is
// shown, so that no way out of the step (its buttons, the header, the window closing) leaves the
// microphone open.
export function useMicTest(clock: MeterClock = PAGE_METER_CLOCK): MicTest {
  const [devices, setDevices] = useState<AudioInputDevice[]>([]);
  const [deviceName, setDeviceName] = useState<string | null>(null);
  const [heard, setHeard] = useState(false);
  const [heights, setHeights] = useState(restingHeights);
  const target = useRef(0);
  const shown = useRef(false);

  useEffect(() => {
    let left = false;
    shown.current = true;
    let unlisten: UnlistenFn | undefined;
    let cancelFrame: (() => void) | undefined;

    const animate = () => {
      let smoothed = 0;
      const draw = () => {
        const frame = meterFrame(smoothed, target.current, clock.now(), clock.random);
        smoothed = frame.smoothed;
        setHeights(frame.heights);
        cancelFrame = clock.frame(draw);
      };
      cancelFrame = clock.frame(draw);
    };

    const start = async () => {
      const list = await listAudioInputDevices();
      if (left) return;
      setDevices(list);
      setDeviceName(list.find((device) => device.is_default)?.name ?? null);
      const listening = await onMicLevel((level) => {
        target.current = levelTarget(level);
        if (isHeard(level)) setHeard(true);
      });
      if (left) return void listening().catch(() => {});
      unlisten = listening;
      await startMicTest();
      // A step left while the start was under way has already asked the core to stop, after it.
      if (!left) animate();
    };
    start().catch((error: unknown) => console.error('Failed to start mic test:', error));

    const leave = () => {
      if (left) return;
      left = true;
      shown.current = false;
      void unlisten?.().catch(() => {});
      cancelFrame?.();
      stopMicTest().catch((error: unknown) => console.error('Failed to stop mic test:', error));
    };
    // A window that closes takes the page down without unmounting it.
    window.addEventListener('pagehide', leave);
    return () => {
      window.removeEventListener('pagehide', leave);
      leave();
    };
  }, [clock]);

  const chooseDevice = async (name: string) => {
    await stopMicTest();
    await setAudioInputDevice(name);
    // Once the step is gone its stop has been sent: starting now would leave the microphone open.
    if (!shown.current) return;
    await startMicTest();
    setDeviceName(name);
    target.current = 0;
  };

  return { devices, deviceName, heard, heights, chooseDevice };
}
