import { Info, MicOff, Star, TriangleAlert } from 'lucide-react';
import type { ComponentType } from 'react';
import { useTranslation } from 'react-i18next';

import { emitOpenSettingsFromTip } from '../../bridge/app-events';
import { CardAction, DarkCard } from '../../components/dark-card';
import { SESSION_LIMIT_S, WARNING_LEAD_S } from '../../recording/session-limit';
import { settings, useSettingsStore } from '../../stores';
import * as tips from '../../tips/tip-types';

export interface TipViewProps {
  tipType: string;
  dismiss(): void;
}

type TipView = ComponentType<TipViewProps>;

const views = new Map<string, TipView>();

// The view that draws a tip type; undefined for a type nobody registered.
export const tipView = (tipType: string) => views.get(tipType);

function VoiceSettingsTip({ dismiss }: TipViewProps) {
  const { t } = useTranslation();
  const goToSettings = async () => {
    try {
      await emitOpenSettingsFromTip();
    } catch (error) {
      console.error('[VoiceSettingsTip] Failed to emit open-settings-from-tip:', error);
    }
    settings.store.getState().markTipInteracted(tips.VOICE_SETTINGS_TIP);
    dismiss();
  };
  return (
    <DarkCard icon={<Star size={16} aria-hidden="true" />} title={t('feature_tip.voice_settings.title')} onClose={dismiss}>
      <p className="dark-card-text">{t('feature_tip.voice_settings.desc')}</p>
      <CardAction label={t('feature_tip.voice_settings.action')} onClick={() => void goToSettings()} />
    </DarkCard>
  );
}

// The shortcut as it is stored: modifiers in their order, then the key, each as a key cap.
export function shortcutCaps(hotkey: { key?: string | null; modifiers?: string[] | null } | null): string[] {
  return [...(hotkey?.modifiers ?? []), hotkey?.key ?? ''].filter((label) => label !== '');
}

function KeyCaps({ caps }: { caps: string[] }) {
  return (
    <>
      {caps.map((cap, i) => (
        <kbd key={i} className="tip-key-cap">
          {cap}
        </kbd>
      ))}
    </>
  );
}

function ShortcutHintTip() {
  const { t } = useTranslation();
  const caps = shortcutCaps(useSettingsStore((state) => state.hotkey));
  return (
    <section className="tip-hint">
      <Info className="tip-hint-icon" size={16} aria-hidden="true" />
      <div className="tip-hint-lines">
        <p className="tip-hint-line">
          {t('feature_tip.shortcut_hint.hold')} <KeyCaps caps={caps} /> {t('feature_tip.shortcut_hint.hold_suffix')}
        </p>
        <p className="tip-hint-line">
          {t('feature_tip.shortcut_hint.press')} <KeyCaps caps={caps} /> {t('feature_tip.shortcut_hint.press_suffix')}
        </p>
      </div>
    </section>
  );
}

function RecordingLimitTip({ tipType, dismiss }: TipViewProps) {
  const { t } = useTranslation();
  const title =
    tipType === tips.RECORDING_WARNING_TIP
      ? t('recording_limit.warning_title', {
          threshold: t('recording_limit.threshold_min', { minutes: Math.round(WARNING_LEAD_S / 60) }),
        })
      : t('recording_limit.ended_title');
  return (
    <DarkCard icon={<TriangleAlert size={16} aria-hidden="true" />} title={title} onClose={dismiss}>
      <p className="dark-card-text">{t('recording_limit.body', { minutes: Math.round(SESSION_LIMIT_S / 60) })}</p>
    </DarkCard>
  );
}

const MIC_MESSAGES: Record<string, string> = {
  [tips.MIC_DEVICE_ERROR_TIP]: 'errors.no_input_device',
  [tips.MIC_CONFIG_ERROR_TIP]: 'errors.default_config_error',
  [tips.MIC_BUSY_ERROR_TIP]: 'errors.build_stream_error',
  [tips.MIC_PERMISSION_ERROR_TIP]: 'errors.mic_permission_denied',
};

function MicErrorTip({ tipType, dismiss }: TipViewProps) {
  const { t } = useTranslation();
  return (
    <DarkCard icon={<MicOff size={16} aria-hidden="true" />} title={t('errors.mic_error_title')} onClose={dismiss}>
      <p className="dark-card-text">{t(MIC_MESSAGES[tipType] ?? 'errors.no_input_device')}</p>
    </DarkCard>
  );
}

views.set(tips.VOICE_SETTINGS_TIP, VoiceSettingsTip);
views.set(tips.SHORTCUT_HINT_TIP, ShortcutHintTip);
views.set(tips.RECORDING_WARNING_TIP, RecordingLimitTip);
views.set(tips.RECORDING_ENDED_TIP, RecordingLimitTip);
for (const micTip of Object.keys(MIC_MESSAGES)) views.set(micTip, MicErrorTip);
