import { Check, X } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import type { AudioInputDevice } from '../../bridge/commands';
import { DialogOverlay } from '../../components/dialog-overlay';

// The device the check mark goes to: the stored one, or the system default while none is stored.
function isSelectedDevice(device: AudioInputDevice, stored: string | null): boolean {
  return stored === null ? device.is_default : device.name === stored;
}

export function MicrophonePicker({ devices, stored, onChoose, onClose }: {
  devices: readonly AudioInputDevice[];
  stored: string | null;
  onChoose(name: string): void;
  onClose(): void;
}) {
  const { t } = useTranslation();
  return (
    <DialogOverlay onClose={onClose}>
      <div className="settings-dialog" role="dialog" aria-modal="true" aria-labelledby="microphone-picker-title">
        <header className="settings-dialog-header">
          <h2 id="microphone-picker-title">{t('settings.audio.mic_title')}</h2>
          <button type="button" aria-label={t('common.close')} onClick={onClose}>
            <X size={16} aria-hidden="true" />
          </button>
        </header>
        {devices.length === 0 ? (
          <p className="settings-empty">{t('settings.audio.no_devices')}</p>
        ) : (
          <ul className="settings-devices">
            {devices.map((device) => {
              const selected = isSelectedDevice(device, stored);
              return (
                <li key={device.name}>
                  <button type="button" className="settings-device" aria-pressed={selected} onClick={() => onChoose(device.name)}>
                    <span>{device.is_default ? `${t('settings.audio.default')} (${device.name})` : device.name}</span>
                    {selected && <Check size={16} aria-hidden="true" />}
                  </button>
                </li>
              );
            })}
          </ul>
        )}
      </div>
    </DialogOverlay>
  );
}
