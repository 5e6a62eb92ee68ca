import { Globe, Keyboard, Laptop } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import * as autostart from '../../bridge/plugins/autostart';
import { setHotkeyConfig } from '../../bridge/commands';
import { useSettingsStore } from '../../stores';
import { changeLanguage } from '../../stores/language';
import type { Shortcut } from '../../shortcut';
import { SettingsRow, SettingsSection, Switch } from './section-card';
import { ShortcutRecorder } from './shortcut-recorder';

export function ShortcutSection() {
  const { t } = useTranslation();
  const hotkey = useSettingsStore((state) => state.hotkey);
  const setHotkey = useSettingsStore((state) => state.setHotkey);
  // Stored first: a core that refuses it still finds it at the next start.
  const change = (shortcut: Shortcut) => {
    setHotkey(shortcut);
    setHotkeyConfig(shortcut.key, shortcut.modifiers).catch((error) => console.error('Failed to set hotkey config:', error));
  };
  return (
    <SettingsSection name="hotkey" icon={<Keyboard size={16} aria-hidden="true" />} title={t('settings.hotkey.title')}>
      <ShortcutRecorder
        label={t('settings.hotkey.voice_input')}
        description={t('settings.hotkey.voice_input_desc')}
        value={hotkey}
        onChange={change}
      />
    </SettingsSection>
  );
}

// The interface languages in the selector's order, each named in itself.
const INTERFACE_LANGUAGES: readonly [code: string, label: string][] = [
  ['en', 'English'],
  ['zh-CN', '简体中文'],
  ['es', 'Español'],
  ['hi', 'हिन्दी'],
  ['ar', 'العربية'],
  ['pt', 'Português'],
  ['ru', 'Русский'],
  ['ja', '日本語'],
  ['de', 'Deutsch'],
  ['fr', 'Français'],
  ['ko', '한국어'],
];

export function LanguageSection() {
  const { t, i18n } = useTranslation();
  const language = useSettingsStore((state) => state.language);
  const setLanguage = useSettingsStore((state) => state.setLanguage);
  return (
    <SettingsSection name="language" icon={<Globe size={16} aria-hidden="true" />} title={t('settings.language.title')}>
      <SettingsRow title={t('settings.language.interface_language')} description={t('settings.language.description')}>
        <select
          className="settings-select"
          aria-label={t('settings.language.interface_language')}
          value={language}
          onChange={(event) => void changeLanguage(event.target.value, { i18n, setLanguage })}
        >
          {INTERFACE_LANGUAGES.map(([code, label]) => (
            <option key={code} value={code}>
              {label}
            </option>
          ))}
        </select>
      </SettingsRow>
    </SettingsSection>
  );
}

export function AppBehaviorSection() {
  const { t } = useTranslation();
  const autoStart = useSettingsStore((state) => state.autoStart);
  const setAutoStart = useSettingsStore((state) => state.setAutoStart);
  const toggle = () => {
    const next = !autoStart;
    (next ? autostart.enable() : autostart.disable()).then(
      () => setAutoStart(next),
      (error) => console.error('Failed to toggle autostart:', error),
    );
  };
  return (
    <SettingsSection name="app-behavior" icon={<Laptop size={16} aria-hidden="true" />} title={t('settings.general.title')}>
      <SettingsRow title={t('settings.general.start_on_boot')} description={t('settings.general.start_on_boot_desc')}>
        <Switch on={autoStart} label={t('settings.general.start_on_boot')} onClick={toggle} />
      </SettingsRow>
    </SettingsSection>
  );
}
