import type { OpenSettingsFile } from '../stores/settings-file';

const TERMINAL_ID_KEY = 'terminal_id';

// A version-4 UUID in its lower-case hyphenated form. Made from getRandomValues, which every page
// has (randomUUID needs a secure context).
export function randomUuid(random: (bytes: Uint8Array) => Uint8Array = (bytes) => crypto.getRandomValues(bytes)): string {
  const bytes = random(new Uint8Array(16));
  bytes[6] = (bytes[6]! & 0x0f) | 0x40;
  bytes[8] = (bytes[8]! & 0x3f) | 0x80;
  const hex = [...bytes].map((byte) => byte.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

// The installation's id in the usage reports: read from "settings.json", made and saved once when
// it has none. The page holds it after the first look; when the file fails, an id of this page's
// own stands in and is not saved.
export function terminalIdSource(openFile: OpenSettingsFile, makeId: () => string = randomUuid) {
  let held: string | undefined;
  // Reports sent together at start wait for one look at the file, so they carry one id.
  let lookingUp: Promise<string> | undefined;

  async function lookUp(): Promise<string> {
    try {
      const file = await openFile();
      const stored = await file.get<string>(TERMINAL_ID_KEY);
      if (typeof stored === 'string' && stored !== '') return (held = stored);
      const made = makeId();
      await file.set(TERMINAL_ID_KEY, made);
      await file.save();
      held = made;
      console.log('[Analytics] Generated new tid:', made);
      return made;
    } catch (error) {
      console.warn('[Analytics] Failed to access plugin-store for tid, using in-memory fallback:', error);
      return (held ??= makeId());
    }
  }

  return function terminalId(): Promise<string> {
    if (held !== undefined) return Promise.resolve(held);
    lookingUp ??= lookUp().finally(() => (lookingUp = undefined));
    return lookingUp;
  };
}
