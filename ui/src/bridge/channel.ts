import { bridge } from './core';

// A stream of messages from a plugin command to this page (a download's progress, say). Passed as a
// command argument, it travels as {"__channel": id}; the native side sends each message to that id.
export class Channel<T = unknown> {
  readonly id: number;
  onmessage: (message: T) => void;

  constructor(onmessage: (message: T) => void = () => {}) {
    this.onmessage = onmessage;
    this.id = bridge().registerCallback((message: T) => this.onmessage(message));
  }

  // Stops delivery to this page; messages the native side still sends are dropped.
  close(): void {
    bridge().unregisterCallback(this.id);
  }

  toJSON(): { __channel: number } {
    return { __channel: this.id };
  }
}
