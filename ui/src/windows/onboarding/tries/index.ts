// The onboarding's guided tries of dictation (steps 5 to 8).
export { CommandTry } from './command-try';
export { DictationTry, type DictationVariant } from './dictation-try';
export { SearchTry } from './search-try';
