import { Check, ChevronRight, Mic } from 'lucide-react';
import { motion } from 'motion/react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import type { AudioInputDevice } from '../../bridge/commands';
import { OnboardingDialog } from './onboarding-dialog';
import { SplitLayout, StepButton, type StepProps } from './step-layouts';
import { PAGE_METER_CLOCK, useMicTest, type MeterClock } from './use-mic-test';

import './microphone-step.css';

const BAR_SPRING = { type: 'spring', stiffness: 300, damping: 20 } as const;

// Step 3: does the microphone hear the user? A live meter, the device in use and a picker.
export function MicrophoneStep({ next, clock = PAGE_METER_CLOCK }: StepProps & { clock?: MeterClock }) {
  const { t } = useTranslation();
  const test = useMicTest(clock);
  const [picking, setPicking] = useState(false);

  const choose = async (name: string) => {
    try {
      await test.chooseDevice(name);
      setPicking(false);
    } catch (error) {
      console.error('Failed to update audio device:', error);
    }
  };

  const controls = (
    <div className="mic-controls">
      <span className="mic-label">{t('onboarding.v2.mic.current_mic')}</span>
      <button type="button" className="mic-device-button" onClick={() => setPicking(true)}>
        <Mic size={20} />
        <span className="mic-device-text">
          <span className="mic-device-name">{test.deviceName ?? t('onboarding.v2.mic.detecting')}</span>
          <span className="mic-device-hint">{t('onboarding.v2.mic.default_device')}</span>
        </span>
        <ChevronRight size={18} />
      </button>
      <StepButton onClick={next}>{t('common.yes')}</StepButton>
    </div>
  );

  return (
    <>
      <SplitLayout
        title={t('onboarding.mic.title')}
        description={t('onboarding.mic.desc')}
        controls={controls}
        visual={<LevelMeter heights={test.heights} heard={test.heard} />}
      />
      {picking && (
        <DevicePicker devices={test.devices} current={test.deviceName} onChoose={choose} onClose={() => setPicking(false)} />
      )}
    </>
  );
}

function LevelMeter({ heights, heard }: { heights: number[]; heard: boolean }) {
  return (
    <div className="mic-meter" data-heard={heard}>
      {heights.map((height, bar) => (
        <motion.span
          key={bar}
          className="mic-meter-bar"
          data-height={height}
          initial={false}
          animate={{ height: `${height}%` }}
          transition={BAR_SPRING}
        />
      ))}
    </div>
  );
}

function DevicePicker({ devices, current, onChoose, onClose }: {
  devices: AudioInputDevice[];
  current: string | null;
  onChoose: (name: string) => void;
  onClose: () => void;
}) {
  const { t } = useTranslation();
  return (
    <OnboardingDialog title={t('onboarding.mic.select_title')} onClose={onClose}>
      {devices.length === 0 ? (
        <p className="mic-no-devices">{t('onboarding.mic.no_devices')}</p>
      ) : (
        <ul className="mic-device-list">
          {devices.map((device) => {
            const selected = device.name === current;
            return (
              <li key={device.name}>
                <button
                  type="button"
                  className={selected ? 'mic-device-row mic-device-row-selected' : 'mic-device-row'}
                  aria-pressed={selected}
                  onClick={() => onChoose(device.name)}
                >
                  <span>{device.is_default ? `${t('onboarding.mic.auto_detect')} (${device.name})` : device.name}</span>
                  {selected && <Check size={18} />}
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </OnboardingDialog>
  );
}
