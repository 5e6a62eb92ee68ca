// The Opus bit rates a developer can pick, in display order.
export interface OpusBitrate {
  value: number;
  label: string;
  description: string;
}

export const OPUS_BITRATES: readonly OpusBitrate[] = [
  { value: 16000, label: '16 kbps', description: 'Smallest files, acceptable quality' },
  { value: 24000, label: '24 kbps', description: 'Small files, good quality' },
  { value: 32000, label: '32 kbps', description: 'Balanced (recommended for speech)' },
  { value: 48000, label: '48 kbps', description: 'High quality' },
  { value: 64000, label: '64 kbps', description: 'Best quality, larger files' },
];

// The translation key of a rate's description.
export const bitrateTooltipKey = (value: number) => `settings.audio.bitrate_${value / 1000}k`;
