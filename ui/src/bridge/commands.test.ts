import { beforeEach, describe, expect, test } from 'vitest';

import * as commands from './commands';
import manifest from './core-commands.json';
import { checkCommandCall, type ManifestCommand } from './fake-bridge';
import { installTestTransport, type TestTransport } from './test-transport';

const coreCommands = manifest as ManifestCommand[];

// Every wrapper with arguments of the types it declares; the core's own check must accept the call.
const samples: { [name in keyof typeof commands]?: () => Promise<unknown> } = {
  clearPendingResult: () => commands.clearPendingResult(),
  dismissFeatureTip: () => commands.dismissFeatureTip(),
  dismissLoginPrompt: () => commands.dismissLoginPrompt(),
  fitResultWindow: () => commands.fitResultWindow(212.5),
  getDebugLogPath: () => commands.getDebugLogPath(),
  getDebugMode: () => commands.getDebugMode(),
  getOpusBitrate: () => commands.getOpusBitrate(),
  getPendingResult: () => commands.getPendingResult(),
  getSessionLog: () => commands.getSessionLog(),
  hideToastWindow: () => commands.hideToastWindow(),
  markUpdatePending: () => commands.markUpdatePending(),
  setApiBaseUrl: () => commands.setApiBaseUrl('https://example.invalid'),
  setAppLanguage: () => commands.setAppLanguage('zh-CN'),
  setDebugMode: () => commands.setDebugMode(true),
  setMuteOtherAudio: () => commands.setMuteOtherAudio(false),
  setOpusBitrate: () => commands.setOpusBitrate(32000),
  showFeatureTip: () => commands.showFeatureTip('voice-settings'),
  showMainWindow: () => commands.showMainWindow(),
  getLastRecordingOgg: () => commands.getLastRecordingOgg(),
  getLastRecordingWav: () => commands.getLastRecordingWav(),
  listAudioInputDevices: () => commands.listAudioInputDevices(),
  setAudioInputDevice: () => commands.setAudioInputDevice('Built-in'),
  startMicTest: () => commands.startMicTest(),
  stopMicTest: () => commands.stopMicTest(),
  cancelHandsfreeRecording: () => commands.cancelHandsfreeRecording(),
  frontendHandsFreeToggle: () => commands.frontendHandsFreeToggle(),
  frontendHotkeyCancelled: () => commands.frontendHotkeyCancelled(),
  frontendHotkeyPressedWithSelection: () => commands.frontendHotkeyPressedWithSelection('', false),
  frontendHotkeyReleased: () => commands.frontendHotkeyReleased(),
  frontendShortTapDiscard: () => commands.frontendShortTapDiscard(),
  getHotkeyConfig: () => commands.getHotkeyConfig(),
  getTriggerKey: () => commands.getTriggerKey(),
  setHotkeyConfig: () => commands.setHotkeyConfig('Space', ['Left Ctrl']),
  setHotkeyEnabled: () => commands.setHotkeyEnabled(true),
  addHotword: () => commands.addHotword('https://api', 'word'),
  checkAuthStatus: () => commands.checkAuthStatus('https://api', 'ticket', 'secret'),
  clearHotwords: () => commands.clearHotwords('https://api'),
  deleteHotword: () => commands.deleteHotword('https://api', '7'),
  getAuthTicket: () => commands.getAuthTicket('https://api'),
  getToviSetting: () => commands.getToviSetting('https://api'),
  getUserInfo: () => commands.getUserInfo('https://api', null, 'sid'),
  listHotwords: () => commands.listHotwords('https://api'),
  logout: () => commands.logout('https://api', 'uid', null),
  manualAuth: () => commands.manualAuth('https://api', 'payload'),
  reportEvent: () =>
    commands.reportEvent({
      apiUrl: 'https://api',
      eventName: 'tovi_open',
      text: '',
      projectName: 'palvex-tovi',
      userId: null,
      sid: null,
      tid: 'terminal',
      timestamp: 1_765_000_000_000,
      value: 0,
      extra: '{}',
    }),
  setAuthSid: () => commands.setAuthSid(null, null),
  updateHotword: () => commands.updateHotword('https://api', '7', 'word'),
  updateToviSetting: () => commands.updateToviSetting('https://api', { enableSearch: true }),
  checkAccessibilityGranted: () => commands.checkAccessibilityGranted(),
  checkMicrophoneGranted: () => commands.checkMicrophoneGranted(),
  logFromFrontend: () => commands.logFromFrontend('line'),
  requestAccessibilityPermission: () => commands.requestAccessibilityPermission(),
  requestMicrophonePermission: () => commands.requestMicrophonePermission(),
  setOnboardingMode: () => commands.setOnboardingMode(true),
  writeTextFile: () => commands.writeTextFile('/tmp/hotwords.txt', 'a\nb'),
};

describe('command wrappers', () => {
  let transport: TestTransport;
  beforeEach(() => {
    transport = installTestTransport();
  });

  test('every wrapper has a sample call', () => {
    const wrappers = Object.entries(commands).filter(([, value]) => typeof value === 'function').map(([name]) => name);
    expect(Object.keys(samples).sort()).toEqual(wrappers.sort());
  });

  test.each(Object.entries(samples))('%s calls a core command with the keys and types it reads', async (_, call) => {
    await call!();
    const [sent] = transport.calls;
    expect(checkCommandCall(coreCommands, sent!.cmd, JSON.parse(JSON.stringify(sent!.args)))).toBeNull();
    const declared = coreCommands.find((c) => c.name === sent!.cmd)!.args.map((a) => a.key);
    expect(declared).toEqual(expect.arrayContaining(Object.keys(sent!.args)));
  });
});

describe('the core argument check', () => {
  test.each([
    ['set_hotkey_confg', {}, 'Command set_hotkey_confg not found'],
    ['Set_debug_mode', { enabled: true }, 'Command Set_debug_mode not found'],
    ['set_debug_mode', {}, 'invalid args `enabled` for command `set_debug_mode`: command set_debug_mode missing required key enabled'],
    ['set_debug_mode', { enabled: null }, 'invalid args `enabled` for command `set_debug_mode`: invalid type: null, expected a boolean'],
    ['set_debug_mode', { enabled: 'yes' }, 'invalid args `enabled` for command `set_debug_mode`: invalid type: string "yes", expected a boolean'],
    // -1 is a valid i32: the command itself answers "Invalid bitrate: -1 …".
    ['set_opus_bitrate', { bitrate: -1 }, null],
    ['set_opus_bitrate', { bitrate: 2 ** 31 }, 'invalid args `bitrate` for command `set_opus_bitrate`: invalid value: integer `2147483648`, expected i32'],
    ['set_opus_bitrate', { bitrate: 1.5 }, 'invalid args `bitrate` for command `set_opus_bitrate`: invalid type: floating point `1.5`, expected i32'],
    ['set_hotkey_config', { key: 'A', modifiers: ['Left Ctrl', 3] }, 'invalid args `modifiers` for command `set_hotkey_config`: invalid type: integer `3`, expected a string'],
    ['set_hotkey_config', { key: 'A', modifiers: {} }, 'invalid args `modifiers` for command `set_hotkey_config`: invalid type: map, expected a sequence'],
    // Read in declaration order: the first bad argument is the one reported.
    ['write_text_file', { content: 1 }, 'invalid args `path` for command `write_text_file`: command write_text_file missing required key path'],
    ['fit_result_window', { contentHeight: true }, 'invalid args `contentHeight` for command `fit_result_window`: invalid type: boolean `true`, expected f64'],
    ['set_auth_sid', { sid: null }, null],
    ['update_tovi_setting', { apiUrl: 'x' }, null],
    ['check_accessibility_granted', {}, null],
  ])('%s %j', (command, args, expected) => {
    expect(checkCommandCall(coreCommands, command, args)).toBe(expected);
  });
});
