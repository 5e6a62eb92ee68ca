import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { setHotkeyConfig } from '../../bridge/commands';
import { normalizeShortcut, validateHotkey, type KeyEventFacts } from '../../shortcut';
import { useSettingsStore, type Hotkey } from '../../stores';
import { OnboardingDialog } from './onboarding-dialog';
import { captureKeyDown, captureKeyUp, type Capture } from './shortcut-capture';
import { keyCapLabel, keyCapNames } from './shortcut-keys';

// Shown in every interface language.
const RECORD_AGAIN = ' 点击重新录制';
const NOT_SET = '未设置';
const FOOTER = ['支持组合键 (如 Ctrl + Shift + A)', '或单个修饰键 (如 ' + '右 Alt' + ')'];

const facts = ({ key, code, location }: KeyboardEvent): KeyEventFacts => ({ key, code, location });

// Records a new shortcut, checks it and, once confirmed, stores it and hands it to the core.
export function ShortcutDialog({ current, held, onClose }: { current: Hotkey; held: ReadonlySet<string>; onClose: () => void }) {
  const { t } = useTranslation();
  const [capture, setCapture] = useState<Capture>(() => ({ held: [...held], candidate: current, listening: true }));
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    if (!capture.listening) return;
    // Caught before any other key handling of the page, which then never sees them.
    const onKeyDown = (event: KeyboardEvent) => {
      event.preventDefault();
      event.stopPropagation();
      setCapture((before) => captureKeyDown(before, facts(event)));
    };
    window.addEventListener('keydown', onKeyDown, true);
    return () => window.removeEventListener('keydown', onKeyDown, true);
  }, [capture.listening]);

  useEffect(() => {
    const onKeyUp = (event: KeyboardEvent) => setCapture((before) => captureKeyUp(before, facts(event)));
    window.addEventListener('keyup', onKeyUp);
    return () => window.removeEventListener('keyup', onKeyUp);
  }, []);

  const confirm = async () => {
    const shortcut = normalizeShortcut(capture.candidate);
    const problem = validateHotkey(shortcut.key, shortcut.modifiers);
    if (problem) return setError(t(problem));
    setError(null);
    useSettingsStore.getState().setHotkey(shortcut);
    try {
      await setHotkeyConfig(shortcut.key, shortcut.modifiers);
    } catch (failure) {
      console.error('[Onboarding] Failed to save hotkey config:', failure);
    }
    onClose();
  };

  const names = keyCapNames(capture.candidate);
  return (
    <OnboardingDialog title={t('onboarding.hotkey.modal_title')} onClose={onClose}>
      <p className="shortcut-dialog-text">{t('onboarding.hotkey.press_new')}</p>
      <button
        type="button"
        className={capture.listening ? 'shortcut-capture shortcut-capture-listening' : 'shortcut-capture'}
        data-testid="shortcut-capture"
        data-listening={capture.listening}
        onClick={() => setCapture((before) => ({ ...before, candidate: { key: '', modifiers: [] }, listening: true }))}
      >
        {capture.listening && names.length === 0 ? (
          <span className="onboarding-shortcut-listening">{t('onboarding.hotkey.listening')}</span>
        ) : (
          <span className="shortcut-capture-caps">
            {names.length === 0 ? NOT_SET : names.map((name) => <kbd key={name}>{keyCapLabel(name)}</kbd>)}
          </span>
        )}
        {!capture.listening && <span className="shortcut-capture-hint">{RECORD_AGAIN}</span>}
      </button>
      {error && (
        <p className="onboarding-shortcut-error" role="alert">
          {error}
        </p>
      )}
      <p className="shortcut-footer">
        {FOOTER[0]}
        <br />
        {FOOTER[1]}
      </p>
      <div className="shortcut-dialog-buttons">
        <button type="button" className="onboarding-button" onClick={onClose}>
          {t('common.cancel')}
        </button>
        <button type="button" className="onboarding-button onboarding-button-primary" onClick={() => void confirm()}>
          {t('common.confirm')}
        </button>
      </div>
    </OnboardingDialog>
  );
}
