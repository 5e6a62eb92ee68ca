import type { RecordingStore } from './recording-store';

// The window's view of the dictation as attributes of the page root, for whoever inspects the
// window (and the page tests): the status, and whether an error or a text is held. Never the texts
// themselves.
export function mirrorOntoPage(store: RecordingStore, root: HTMLElement): () => void {
  const write = () => {
    const { status, error, transcription } = store.getState();
    root.dataset.recordingStatus = status;
    root.dataset.recordingError = String(error !== null);
    root.dataset.recordingTranscription = String(transcription !== null);
  };
  write();
  return store.subscribe(write);
}
