// The feature tips: the types the core and the pages ask for, and how long the tip window shows each.

export const VOICE_SETTINGS_TIP = 'voice-settings';
export const SHORTCUT_HINT_TIP = 'shortcut-hint';
export const RECORDING_WARNING_TIP = 'recording-warning';
export const RECORDING_ENDED_TIP = 'recording-ended';
export const MIC_DEVICE_ERROR_TIP = 'mic-device-error';
export const MIC_CONFIG_ERROR_TIP = 'mic-config-error';
export const MIC_BUSY_ERROR_TIP = 'mic-busy-error';
export const MIC_PERMISSION_ERROR_TIP = 'mic-permission-error';

const DISPLAY_MS: Record<string, number> = {
  [VOICE_SETTINGS_TIP]: 8000,
  [SHORTCUT_HINT_TIP]: 4000,
  [RECORDING_WARNING_TIP]: 5000,
  [RECORDING_ENDED_TIP]: 10_000,
  [MIC_DEVICE_ERROR_TIP]: 5000,
  [MIC_CONFIG_ERROR_TIP]: 5000,
  [MIC_BUSY_ERROR_TIP]: 5000,
  [MIC_PERMISSION_ERROR_TIP]: 5000,
};

export const DEFAULT_TIP_MS = 8000;

export const tipDisplayMs = (tipType: string) => (Object.hasOwn(DISPLAY_MS, tipType) ? DISPLAY_MS[tipType]! : DEFAULT_TIP_MS);
