// One typed wrapper per core command the pages call. Argument keys are camelCase as the core
// declares them (core-commands.json is the core's own list); a rejected call carries the core's
// error text unchanged.
import { invoke } from './core';

// The result window's content; with isError, `text` is a translation key.
export interface ResultContent {
  text: string;
  original_text: string | null;
  language: string;
  is_search: boolean;
  is_error: boolean;
}

export interface AudioInputDevice {
  name: string;
  is_default: boolean;
}

export interface HotkeyConfig {
  key: string;
  modifiers: string[];
  display_name: string;
  is_legacy: boolean;
}

export interface HotwordItem {
  id: string;
  word: string;
  createTime: string;
}

export interface AuthTicket {
  ticketId: string;
  ticketSecret: string;
}

// `status` is "success" once the ticket is authorised; `uid` and `sid` are null otherwise.
export interface AuthStatus {
  status: string;
  uid: string | null;
  sid: string | null;
}

export interface PolishModeOption {
  id: string;
  configKey: string;
  configLabel: string;
  configLabelEn: string;
  configValue: string;
  defaultSelect: boolean;
  svgIcon: string | null;
  // Plain text, or a JSON object with the texts "zh" and "en".
  description: string | null;
  parentId: string | null;
  children: unknown;
}

export interface ToviSetting {
  polishMode: string;
  polishModeOptions: PolishModeOption[];
  enableSearch: boolean | null;
}

export interface UserInfo {
  id: string;
  name: string | null;
  email: string | null;
  isPremium: boolean;
  createdAt: string;
}

export interface EventReport {
  apiUrl: string;
  eventName: string;
  text: string;
  projectName: string;
  userId: string | null;
  sid: string | null;
  tid: string;
  timestamp: number;
  value: number;
  extra: string;
}

// Application shell.
export const clearPendingResult = () => invoke<null>('clear_pending_result');
export const dismissFeatureTip = () => invoke<null>('dismiss_feature_tip');
export const dismissLoginPrompt = () => invoke<null>('dismiss_login_prompt');
export const fitResultWindow = (contentHeight: number) => invoke<null>('fit_result_window', { contentHeight });
export const getDebugLogPath = () => invoke<string>('get_debug_log_path');
export const getDebugMode = () => invoke<boolean>('get_debug_mode');
export const getOpusBitrate = () => invoke<number>('get_opus_bitrate');
export const getPendingResult = () => invoke<ResultContent | null>('get_pending_result');
export const getSessionLog = () => invoke<string>('get_session_log');
export const hideToastWindow = () => invoke<null>('hide_toast_window');
export const markUpdatePending = () => invoke<null>('mark_update_pending');
export const setApiBaseUrl = (url: string) => invoke<null>('set_api_base_url', { url });
export const setAppLanguage = (lang: string) => invoke<null>('set_app_language', { lang });
export const setDebugMode = (enabled: boolean) => invoke<null>('set_debug_mode', { enabled });
export const setMuteOtherAudio = (enabled: boolean) => invoke<null>('set_mute_other_audio', { enabled });
export const setOpusBitrate = (bitrate: number) => invoke<null>('set_opus_bitrate', { bitrate });
export const showFeatureTip = (tipType: string) => invoke<null>('show_feature_tip_cmd', { tipType });
export const showMainWindow = () => invoke<null>('show_main_window');

// Audio capture.
export const getLastRecordingOgg = () => invoke<number[]>('get_last_recording_ogg');
export const getLastRecordingWav = () => invoke<number[]>('get_last_recording_wav');
export const listAudioInputDevices = () => invoke<AudioInputDevice[]>('list_audio_input_devices');
export const setAudioInputDevice = (deviceName: string) => invoke<null>('set_audio_input_device', { deviceName });
export const startMicTest = () => invoke<null>('start_mic_test');
export const stopMicTest = () => invoke<null>('stop_mic_test');

// Hotkey and dictation session.
export const cancelHandsfreeRecording = () => invoke<null>('cancel_handsfree_recording');
export const frontendHandsFreeToggle = () => invoke<null>('frontend_hands_free_toggle');
export const frontendHotkeyCancelled = () => invoke<null>('frontend_hotkey_cancelled');
export const frontendHotkeyPressedWithSelection = (selectedText: string, isEditable: boolean) =>
  invoke<null>('frontend_hotkey_pressed_with_selection', { selectedText, isEditable });
export const frontendHotkeyReleased = () => invoke<null>('frontend_hotkey_released');
export const frontendShortTapDiscard = () => invoke<null>('frontend_short_tap_discard');
export const getHotkeyConfig = () => invoke<HotkeyConfig>('get_hotkey_config');
export const getTriggerKey = () => invoke<string>('get_trigger_key');
export const setHotkeyConfig = (key: string, modifiers: string[]) => invoke<null>('set_hotkey_config', { key, modifiers });
export const setHotkeyEnabled = (enabled: boolean) => invoke<null>('set_hotkey_enabled', { enabled });

// Service: sign-in, account, polish settings, custom dictionary, usage events.
export const addHotword = (apiUrl: string, word: string) => invoke<HotwordItem>('add_hotword', { apiUrl, word });
export const checkAuthStatus = (apiUrl: string, ticketId: string, ticketSecret: string) =>
  invoke<AuthStatus>('check_auth_status', { apiUrl, ticketId, ticketSecret });
export const clearHotwords = (apiUrl: string) => invoke<null>('clear_hotwords', { apiUrl });
export const deleteHotword = (apiUrl: string, hotwordId: string) => invoke<null>('delete_hotword', { apiUrl, hotwordId });
export const getAuthTicket = (apiUrl: string) => invoke<AuthTicket>('get_auth_ticket', { apiUrl });
export const getToviSetting = (apiUrl: string) => invoke<ToviSetting>('get_tovi_setting', { apiUrl });
export const getUserInfo = (apiUrl: string, uid: string | null, sid: string | null) =>
  invoke<UserInfo>('get_user_info', { apiUrl, uid, sid });
export const listHotwords = (apiUrl: string) => invoke<HotwordItem[]>('list_hotwords', { apiUrl });
export const logout = (apiUrl: string, uid: string | null, sid: string | null) => invoke<null>('logout', { apiUrl, uid, sid });
export const manualAuth = (apiUrl: string, encryptedPayload: string) =>
  invoke<AuthStatus>('manual_auth', { apiUrl, encryptedPayload });
export const reportEvent = (report: EventReport) => invoke<null>('report_event', { ...report });
export const setAuthSid = (sid: string | null, uid: string | null) => invoke<null>('set_auth_sid', { sid, uid });
export const updateHotword = (apiUrl: string, hotwordId: string, word: string) =>
  invoke<HotwordItem>('update_hotword', { apiUrl, hotwordId, word });
// A field left undefined is not sent, and the service keeps its value.
export const updateToviSetting = (apiUrl: string, change: { polishMode?: string; enableSearch?: boolean }) =>
  invoke<{ polishMode: string }>('update_tovi_setting', { apiUrl, ...change });

// Command interface.
export const checkAccessibilityGranted = () => invoke<boolean>('check_accessibility_granted');
export const checkMicrophoneGranted = () => invoke<boolean>('check_microphone_granted');
export const logFromFrontend = (message: string) => invoke<null>('log_from_frontend', { message });
export const requestAccessibilityPermission = () => invoke<boolean>('request_accessibility_permission');
export const requestMicrophonePermission = () => invoke<null>('request_microphone_permission');
export const setOnboardingMode = (enabled: boolean) => invoke<null>('set_onboarding_mode', { enabled });
export const writeTextFile = (path: string, content: string) => invoke<null>('write_text_file', { path, content });
