import type { AudioDurationInfo } from '../../bridge/dictation-events';

// How the developer panel writes the facts of the last dictation.

export type Tone = 'green' | 'yellow' | 'red';

// Green under the first limit, yellow under the second, red otherwise.
export function tone(value: number, green: number, yellow: number): Tone {
  if (value < green) return 'green';
  return value < yellow ? 'yellow' : 'red';
}

export const LIMITS = {
  upload: [500, 1500],
  total: [1000, 3000],
  model: [500, 2000],
  serverTotal: [800, 2500],
  overhead: [500, 1500],
} as const;

export function quoted40(text: string): string {
  return `"${text.length > 40 ? `${text.slice(0, 40)}...` : text}"`;
}

export const seconds = (ms: number | null) => (ms === null ? '-' : `${(ms / 1000).toFixed(1)}s`);
export const kilobytes = (bytes: number | null) => (bytes === null ? '-' : `${(bytes / 1024).toFixed(0)}KB`);
export const ratio = (value: number | null) => (value === null ? '-' : `${value.toFixed(1)}x`);


export function diagnosticsText(info: AudioDurationInfo): string {
  const row = (label: string, value: string) => `${label.padEnd(17)}${value}`;
  return [
    'Audio Duration Diagnostics',
    '='.repeat(24),
    row('PCM Duration:', `${info.pcm_duration_ms}ms`),
    row('OGG Duration:', `${info.ogg_duration_ms}ms`),
    row('Difference:', `${info.diff_ms}ms (${info.diff_ratio_percent}%)`),
    row('Mismatch:', info.has_mismatch ? 'YES' : 'no'),
    row('Sample Rate:', `${info.sample_rate}Hz`),
    row('Channels:', `${info.channels}`),
    row('Sample Count:', `${info.sample_count}`),
    row('OGG Size:', `${info.ogg_size_bytes} bytes`),
    row('WAV Size (est):', `${info.wav_size_estimate} bytes`),
  ].join('\n');
}

// The folder that holds a file, for either kind of separator.
export function folderOf(path: string): string {
  const cut = Math.max(path.lastIndexOf('\\'), path.lastIndexOf('/'));
  return cut < 0 ? path : path.slice(0, cut);
}
