import { X } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { setHotkeyEnabled } from '../../bridge/commands';
import { EMPTY_SHORTCUT, type Shortcut } from '../../shortcut';
import { SettingsRow } from './section-card';
import { ShortcutRecording, type RecordingView } from './shortcut-recording';

// The trigger shortcut control of the settings page: shows the shortcut, and after a click records a
// new one from the keys pressed. It stores nothing; the owner gets each accepted shortcut.
export function ShortcutRecorder({ label, description, value, onChange }: {
  label: string;
  description: string;
  value: Shortcut;
  onChange(shortcut: Shortcut): void;
}) {
  const { t } = useTranslation();
  const box = useRef<HTMLDivElement>(null);
  const report = useRef(onChange);
  report.current = onChange;
  const [view, setView] = useState<RecordingView>({ listening: false, error: null, preview: null });
  const [recording] = useState(
    () =>
      new ShortcutRecording({
        report: (shortcut) => report.current(shortcut),
        changed: setView,
        after: (ms, fire) => {
          const timer = setTimeout(fire, ms);
          return () => clearTimeout(timer);
        },
      }),
  );

  useEffect(() => {
    if (!view.listening) return;
    // The core's own hook would otherwise act on the keys being recorded.
    setHotkeyEnabled(false).catch((error) => console.error('Failed to disable hotkeys:', error));
    // First to see every key (capture phase on the window) and the last: no other handler of the
    // page, the frontend hotkey listener included, hears a key while recording.
    const withhold = (event: KeyboardEvent) => {
      event.preventDefault();
      event.stopImmediatePropagation();
    };
    const onKeyDown = (event: KeyboardEvent) => {
      withhold(event);
      recording.keyDown(event);
    };
    const onKeyUp = (event: KeyboardEvent) => {
      withhold(event);
      recording.keyUp(event);
    };
    const onMouseDown = (event: MouseEvent) => {
      if (!box.current?.contains(event.target as Node)) recording.stop();
    };
    window.addEventListener('keydown', onKeyDown, true);
    window.addEventListener('keyup', onKeyUp, true);
    document.addEventListener('mousedown', onMouseDown);
    return () => {
      window.removeEventListener('keydown', onKeyDown, true);
      window.removeEventListener('keyup', onKeyUp, true);
      document.removeEventListener('mousedown', onMouseDown);
      recording.stop();
      setHotkeyEnabled(true).catch((error) => console.error('Failed to re-enable hotkeys:', error));
    };
  }, [view.listening, recording]);

  const shown = view.listening ? view.preview : value;
  const isEmpty = !shown || (shown.key === '' && shown.modifiers.length === 0);
  const classes = ['shortcut-box', view.listening && 'shortcut-listening', view.error && 'shortcut-error'].filter(Boolean);

  return (
    <SettingsRow title={label} description={description}>
      <div className="shortcut-control">
        <div
          ref={box}
          className={classes.join(' ')}
          role="button"
          tabIndex={0}
          data-shortcut-box=""
          data-listening={view.listening}
          onClick={() => recording.start()}
        >
          {view.listening && !view.preview ? (
            <ListeningHint onGlobe={() => recording.finish('Globe', [])} />
          ) : isEmpty ? (
            <span className="shortcut-not-set">{t('settings.hotkey.not_set')}</span>
          ) : (
            <KeyCaps shortcut={shown} />
          )}
          {!view.listening && !isEmpty && (
            <button
              type="button"
              className="shortcut-clear"
              aria-label={t('settings.hotkey.clear')}
              onClick={(event) => {
                event.stopPropagation();
                onChange(EMPTY_SHORTCUT);
              }}
            >
              <X size={12} aria-hidden="true" />
            </button>
          )}
        </div>
        {view.error && <span className="shortcut-error-text">{t(view.error)}</span>}
      </div>
    </SettingsRow>
  );
}

function ListeningHint({ onGlobe }: { onGlobe(): void }) {
  const { t } = useTranslation();
  // Only a Mac keyboard has a Fn key a page can see.
  const hasGlobeKey = /mac/i.test(navigator.userAgent);
  return (
    <>
      <span className="shortcut-listening-text">{t('settings.hotkey.listening')}</span>
      {hasGlobeKey && (
        <button
          type="button"
          className="shortcut-globe"
          onClick={(event) => {
            event.stopPropagation();
            onGlobe();
          }}
        >
          Fn
        </button>
      )}
    </>
  );
}

const capText = (name: string) => (name === 'Globe' ? 'Fn' : name);

function KeyCaps({ shortcut }: { shortcut: Shortcut }) {
  return (
    <span className="shortcut-caps">
      {shortcut.modifiers.map((name) => (
        <kbd key={name}>{capText(name)}</kbd>
      ))}
      {shortcut.modifiers.length > 0 && shortcut.key && <span className="shortcut-plus">+</span>}
      {shortcut.key && <kbd>{capText(shortcut.key)}</kbd>}
    </span>
  );
}
