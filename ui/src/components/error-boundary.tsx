import { Component, type ReactNode } from 'react';

interface Props {
  fallback(error: unknown): ReactNode;
  onFailure(error: unknown): void;
  // A new value (the next text, the next route) tries the children again.
  resetKey?: unknown;
  children: ReactNode;
}

interface State {
  failed: boolean;
  error: unknown;
  key: unknown;
}

// Keeps a render failure inside the part of the page that failed: that part shows `fallback`
// instead and `onFailure` hears of it once, so the rest of the window stays usable.
export class ErrorBoundary extends Component<Props, State> {
  state: State = { failed: false, error: null, key: this.props.resetKey };

  static getDerivedStateFromProps(props: Props, state: State): Partial<State> | null {
    return props.resetKey === state.key ? null : { failed: false, error: null, key: props.resetKey };
  }

  static getDerivedStateFromError(error: unknown): Partial<State> {
    return { failed: true, error };
  }

  componentDidCatch(error: unknown) {
    this.props.onFailure(error);
  }

  render() {
    return this.state.failed ? this.props.fallback(this.state.error) : this.props.children;
  }
}

// What a log line may say about a render failure: the kind of error, never its message, which can
// quote the text being rendered.
export const failureKind = (error: unknown) => (error instanceof Error ? error.name : typeof error);
