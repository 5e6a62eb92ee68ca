import { create } from 'zustand';

export type RecordingStatus = 'idle' | 'recording' | 'processing' | 'complete' | 'error';
export type ToastStatus = 'hidden' | 'recording' | 'recording-handsfree' | 'processing' | 'login-dots';

// Facts of the last dictation for the developer panel; times in ms, sizes in bytes.
export interface DebugInfo {
  transcription: string | null;
  action: string | null;
  shouldPopup: boolean | null;
  shouldReplace: boolean | null;
  isSearch: boolean | null;
  finallySelectedText: string | null;
  clientTime: number | null;
  uploadTime: number | null;
  modelTime: number | null;
  serverTime: number | null;
  audioDuration: number | null;
  audioSize: number | null;
  originalSize: number | null;
  compressionRatio: number | null;
}

export const EMPTY_DEBUG_INFO: DebugInfo = {
  transcription: null,
  action: null,
  shouldPopup: null,
  shouldReplace: null,
  isSearch: null,
  finallySelectedText: null,
  clientTime: null,
  uploadTime: null,
  modelTime: null,
  serverTime: null,
  audioDuration: null,
  audioSize: null,
  originalSize: null,
  compressionRatio: null,
};

export interface RecordingFields {
  status: RecordingStatus;
  duration: number;
  transcription: string | null;
  error: string | null;
  // The core's last "toast-status"; any text it sends is kept, an unknown one draws the empty pill.
  toastStatus: ToastStatus | string;
  audioLevel: number;
  debugInfo: DebugInfo;
}

export interface RecordingActions {
  setStatus(status: RecordingStatus): void;
  setDuration(seconds: number): void;
  incrementDuration(): void;
  setTranscription(text: string | null): void;
  // A message puts the store in "error"; null returns it to "idle".
  setError(message: string | null): void;
  setToastStatus(status: string): void;
  setAudioLevel(level: number): void;
  setDebugInfo(fields: Partial<DebugInfo>): void;
  reset(): void;
}

export type RecordingState = RecordingFields & RecordingActions;

const initialFields = (): RecordingFields => ({
  status: 'idle',
  duration: 0,
  transcription: null,
  error: null,
  toastStatus: 'hidden',
  audioLevel: 0,
  debugInfo: { ...EMPTY_DEBUG_INFO },
});

// One store per window, in memory: each window is its own page, so it starts empty with every load.
export function createRecordingStore() {
  return create<RecordingState>()((set) => ({
    ...initialFields(),
    setStatus: (status) => set({ status }),
    setDuration: (duration) => set({ duration }),
    incrementDuration: () => set((state) => ({ duration: state.duration + 1 })),
    setTranscription: (transcription) => set({ transcription }),
    setError: (error) => set({ error, status: error === null ? 'idle' : 'error' }),
    setToastStatus: (toastStatus) => set({ toastStatus }),
    setAudioLevel: (audioLevel) => set({ audioLevel }),
    setDebugInfo: (fields) => set((state) => ({ debugInfo: { ...state.debugInfo, ...fields } })),
    reset: () => set(initialFields()),
  }));
}

export type RecordingStore = ReturnType<typeof createRecordingStore>;
