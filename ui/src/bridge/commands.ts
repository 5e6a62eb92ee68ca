// One typed wrapper per core command the pages call. Argument keys are camelCase as the core
// declares them; a rejected call carries the core's error text unchanged.
import { invoke } from './core';

export const logFromFrontend = (message: string) => invoke<null>('log_from_frontend', { message });
