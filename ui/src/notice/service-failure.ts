// A service call the user started and the core refused: the banner tells a connection that never
// reached the service from everything else the service or the core answered.
export const NETWORK_FAILURE_MARK = 'HTTP request failed';

export const serviceFailureKey = (error: unknown): string =>
  String(error).includes(NETWORK_FAILURE_MARK) ? 'settings.account.network_error' : 'server.error_generic';
