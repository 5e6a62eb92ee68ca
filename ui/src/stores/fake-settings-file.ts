import type { SettingsFile } from './settings-file';

// "settings.json" for unit tests: the saved keys, the steps in order, and faults on demand.
export class FakeSettingsFile implements SettingsFile {
  readonly saved = new Map<string, unknown>();
  readonly pending = new Map<string, unknown>();
  readonly steps: string[] = [];
  failing = false;
  // When set, every save waits for this before it completes.
  saveGate: Promise<void> | null = null;
  // A write that takes a turn of the event loop, as one through the core does.
  slowWrites = false;

  constructor(initial: Record<string, unknown> = {}) {
    for (const [key, value] of Object.entries(initial)) this.saved.set(key, value);
  }

  open = async (): Promise<SettingsFile> => {
    if (this.failing) throw new Error('store plugin unavailable');
    return this;
  };

  async get<T>(key: string): Promise<T | undefined> {
    this.steps.push(`get ${key}`);
    const source = this.pending.has(key) ? this.pending : this.saved;
    return source.get(key) as T | undefined;
  }

  async set(key: string, value: unknown): Promise<void> {
    if (this.slowWrites) await settle();
    this.steps.push(`set ${key}=${JSON.stringify(value)}`);
    this.pending.set(key, value);
  }

  async save(): Promise<void> {
    if (this.saveGate) await this.saveGate;
    this.steps.push('save');
    for (const [key, value] of this.pending) this.saved.set(key, value);
    this.pending.clear();
  }
}

// Lets the queued promise callbacks run (the stores' unawaited file writes).
export const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
