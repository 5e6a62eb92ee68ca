import { ChevronRight, Sparkles } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';

import type { PolishModeOption } from '../../bridge/commands';
import { SettingsSection, Switch } from './section-card';
import { useVoiceSettings } from './use-voice-settings';
import { optionDescription, optionLabel } from './voice-settings';
import './voice-settings-section.css';

// The settings page's voice settings: how much the service polishes the text, whether smart search
// may trigger, and the way to the custom dictionary. Signed out, each row says to sign in.
export function VoiceSettingsSection() {
  const { t } = useTranslation();
  const voice = useVoiceSettings();

  return (
    <SettingsSection
      name="voice-settings"
      icon={<Sparkles className="voice-title-icon" size={16} aria-hidden="true" />}
      title={t('settings.tovi.title')}
    >
      <div className="voice-row voice-row-column" data-row="polish-mode">
        <RowText title={t('settings.tovi.polish_mode')} detail={t('settings.tovi.polish_mode_desc')} />
        {voice.signedIn ? (
          <div className="voice-options" role="radiogroup" aria-label={t('settings.tovi.polish_mode')}>
            {voice.options.map((option) => (
              <PolishOption
                key={option.configValue}
                option={option}
                selected={option.configValue === voice.polishMode}
                onChoose={() => voice.choosePolishMode(option.configValue)}
              />
            ))}
          </div>
        ) : (
          <p className="voice-login-required">{t('settings.tovi.login_required')}</p>
        )}
      </div>
      {voice.signedIn && (
        <div className="voice-row" data-row="smart-search">
          <RowText title={t('settings.tovi.enable_search')} detail={t('settings.tovi.enable_search_desc')} />
          <Switch on={voice.enableSearch} label={t('settings.tovi.enable_search')} onClick={voice.toggleSearch} />
        </div>
      )}
      {voice.signedIn ? <DictionaryLink count={voice.hotwordCount} /> : <SignedOutDictionary />}
    </SettingsSection>
  );
}

function RowText({ title, detail }: { title: string; detail: string }) {
  return (
    <div className="settings-row-text">
      <span className="settings-row-title">{title}</span>
      <span className="settings-row-desc">{detail}</span>
    </div>
  );
}

function PolishOption({ option, selected, onChoose }: { option: PolishModeOption; selected: boolean; onChoose: () => void }) {
  const { i18n } = useTranslation();
  const description = optionDescription(option.description, i18n.language);
  return (
    <button
      type="button"
      role="radio"
      aria-checked={selected}
      className={`voice-option${selected ? ' voice-option-selected' : ''}`}
      title={description.tooltip ?? undefined}
      onClick={onChoose}
    >
      <span className="voice-option-label">{optionLabel(option, i18n.language)}</span>
      {description.line !== null && <span className="voice-option-line">{description.line}</span>}
    </button>
  );
}

function DictionaryLink({ count }: { count: number }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  return (
    <button type="button" className="voice-row voice-link" data-row="dictionary" onClick={() => navigate('/hotwords')}>
      <RowText
        title={t('settings.tovi.hotwords')}
        detail={count > 0 ? t('settings.tovi.hotwords_count', { count }) : t('settings.tovi.hotwords_desc')}
      />
      <ChevronRight className="voice-chevron" size={16} aria-hidden="true" />
    </button>
  );
}

function SignedOutDictionary() {
  const { t } = useTranslation();
  return (
    <div className="voice-row" data-row="dictionary">
      <RowText title={t('settings.tovi.hotwords')} detail={t('settings.tovi.login_required')} />
    </div>
  );
}
