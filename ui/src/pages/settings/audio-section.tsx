import { Mic } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { onAudioDevicesChanged } from '../../bridge/app-events';
import {
  getOpusBitrate,
  listAudioInputDevices,
  setAudioInputDevice,
  setOpusBitrate,
  type AudioInputDevice,
} from '../../bridge/commands';
import { useSettingsStore } from '../../stores';
import { MicrophonePicker } from './microphone-picker';
import { OPUS_BITRATES, bitrateTooltipKey } from './opus-bitrates';
import { SettingsRow, SettingsSection, Switch } from './section-card';

// The microphones as last listed: on every opening of the picker and on every change of the system's
// devices while the page is shown. Answers can cross; the last to arrive is shown.
function useAudioDevices(): [AudioInputDevice[], () => void] {
  const [devices, setDevices] = useState<AudioInputDevice[]>([]);
  const relist = () => {
    listAudioInputDevices().then(setDevices, (error) => console.error('Failed to list audio devices:', error));
  };
  useEffect(() => {
    const listening = onAudioDevicesChanged(relist);
    return () => void listening.then((unlisten) => unlisten()).catch(() => {});
  }, []);
  return [devices, relist];
}

// The core's bit rate, read back on every visit: it wins over the stored one, which is only its mirror.
function useShownBitrate(): [number, (value: number) => void] {
  const stored = useSettingsStore((state) => state.audio.opusBitrate);
  const setAudioSettings = useSettingsStore((state) => state.setAudioSettings);
  const [shown, setShown] = useState(stored);
  const adopt = (value: number) => {
    setShown(value);
    setAudioSettings({ opusBitrate: value });
  };
  useEffect(() => {
    getOpusBitrate().then(adopt, (error) => console.error('Failed to read Opus bitrate:', error));
  }, []);
  const choose = (value: number) => {
    setOpusBitrate(value).then(
      () => adopt(value),
      (error) => console.error('Failed to set Opus bitrate:', error),
    );
  };
  return [shown, choose];
}

export function AudioSection({ isDevMode }: { isDevMode: boolean }) {
  const { t } = useTranslation();
  const audio = useSettingsStore((state) => state.audio);
  const setAudioSettings = useSettingsStore((state) => state.setAudioSettings);
  const [devices, relist] = useAudioDevices();
  const [pickerOpen, setPickerOpen] = useState(false);
  const [bitrate, chooseBitrate] = useShownBitrate();

  const openPicker = () => {
    setPickerOpen(true);
    relist();
  };
  const chooseDevice = (name: string) => {
    setAudioInputDevice(name).then(
      () => {
        setAudioSettings({ inputDevice: name });
        setPickerOpen(false);
      },
      (error) => console.error('Failed to set audio device:', error),
    );
  };

  return (
    <SettingsSection name="audio" icon={<Mic size={16} aria-hidden="true" />} title={t('settings.audio.title')}>
      <SettingsRow title={t('settings.audio.mic_title')} description={t('settings.audio.mic_desc')}>
        <button type="button" className="settings-button" onClick={openPicker}>
          {t('settings.audio.select_btn')}
        </button>
      </SettingsRow>
      <SettingsRow title={t('settings.audio.mute_other_audio')} description={t('settings.audio.mute_other_audio_desc')}>
        <Switch
          on={audio.muteOtherAudio}
          label={t('settings.audio.mute_other_audio')}
          onClick={() => setAudioSettings({ muteOtherAudio: !audio.muteOtherAudio })}
        />
      </SettingsRow>
      {isDevMode && (
        <div className="settings-advanced" data-block="advanced-audio">
          <h3>{t('settings.audio.advanced')}</h3>
          <dl>
            <dt>{t('settings.audio.input_device')}</dt>
            <dd>{audio.inputDevice ?? t('settings.audio.default')}</dd>
            <dt>{t('settings.audio.sample_rate')}</dt>
            <dd>{audio.sampleRate} Hz</dd>
            <dt>{t('settings.audio.opus_bitrate')}</dt>
            <dd data-value="opus-bitrate">{bitrate / 1000} kbps</dd>
          </dl>
          <div className="settings-bitrates">
            {OPUS_BITRATES.map(({ value, label }) => (
              <button
                key={value}
                type="button"
                title={t(bitrateTooltipKey(value))}
                aria-pressed={value === bitrate}
                onClick={() => chooseBitrate(value)}
              >
                {label}
              </button>
            ))}
          </div>
        </div>
      )}
      {pickerOpen && (
        <MicrophonePicker devices={devices} stored={audio.inputDevice} onChoose={chooseDevice} onClose={() => setPickerOpen(false)} />
      )}
    </SettingsSection>
  );
}
