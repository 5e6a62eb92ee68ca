import { useTranslation } from 'react-i18next';

import type { Hotkey } from '../../stores';
import { isNamePressed, keyCapLabel, keyCapNames, shortcutDrawing } from './shortcut-keys';

// The shortcut step's card: a drawn keyboard for the two presets, key caps for anything else; each
// key lit while its name is pressed.
export function ShortcutDrawing({ hotkey, held }: { hotkey: Hotkey; held: ReadonlySet<string> }) {
  const drawing = shortcutDrawing(hotkey);
  if (drawing === 'key-caps') {
    return (
      <div className="onboarding-shortcut-caps">
        {keyCapNames(hotkey).map((name) => (
          <Key key={name} label={keyCapLabel(name)} lit={isNamePressed(name, held)} className="shortcut-cap" />
        ))}
      </div>
    );
  }
  return <SchematicKeyboard globe={drawing === 'globe'} lit={isNamePressed(drawing === 'globe' ? 'Globe' : 'Right Alt', held)} />;
}

export function Key({ label, lit, className }: { label?: string; lit: boolean; className: string }) {
  return (
    <span className={lit ? `${className} shortcut-lit` : className} data-lit={lit}>
      {label}
    </span>
  );
}

// Blank keys around the one that matters: Fn at the bottom left, or Alt right of the space bar.
function SchematicKeyboard({ globe, lit }: { globe: boolean; lit: boolean }) {
  const { t } = useTranslation();
  const blank = (width: string, index: number) => <Key key={index} lit={false} className={`schematic-key ${width}`} />;
  return (
    <div className="schematic">
      <div className="schematic-keyboard">
        <div className="schematic-row">{[0, 1, 2, 3].map((index) => blank('', index))}</div>
        <div className="schematic-row">{[0, 1, 2].map((index) => blank('schematic-wide', index))}</div>
        <div className="schematic-row">
          {globe ? <Key label="Fn" lit={lit} className="schematic-key schematic-named" /> : blank('', 0)}
          {blank('schematic-space', 1)}
          {globe ? blank('schematic-named', 2) : <Key label="Alt" lit={lit} className="schematic-key schematic-named" />}
          {blank('schematic-wide', 3)}
        </div>
      </div>
      <span className="schematic-hint">{t('onboarding.v2.keyboard.layout_hint')}</span>
    </div>
  );
}
