import { ArrowLeft, ChevronDown, Download, LoaderCircle, Plus, Trash2, Upload } from 'lucide-react';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';

import type { Dictionary } from './use-dictionary';

interface HeaderProps {
  dictionary: Dictionary;
  onImport(): void;
  onClear(): void;
}

// Back, the title, what is in flight, and the split button: "New Word" and a menu of the rest.
export function DictionaryHeader({ dictionary, onImport, onClear }: HeaderProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const [menuOpen, setMenuOpen] = useState(false);
  const split = useRef<HTMLDivElement>(null);
  const { importing, saving, clearing, items } = dictionary;

  useEffect(() => {
    if (!menuOpen) return;
    const closeOutside = (event: MouseEvent) => {
      if (!split.current?.contains(event.target as Node)) setMenuOpen(false);
    };
    document.addEventListener('mousedown', closeOutside);
    return () => document.removeEventListener('mousedown', closeOutside);
  }, [menuOpen]);

  const choose = (action: () => void) => () => {
    setMenuOpen(false);
    action();
  };
  const status = importing ? t('hotwords.importing') : saving ? t('hotwords.saving') : null;

  return (
    <header className="dictionary-header">
      <button type="button" className="dictionary-icon-button" aria-label={t('common.back')} onClick={() => navigate('/settings')}>
        <ArrowLeft size={18} aria-hidden="true" />
      </button>
      <h1 className="dictionary-title">{t('hotwords.title')}</h1>
      {status !== null && (
        <span className="dictionary-status" role="status">
          {status}
        </span>
      )}
      <div className="dictionary-split" ref={split}>
        <button type="button" className="dictionary-split-main" onClick={choose(dictionary.add.show)}>
          <Plus size={14} aria-hidden="true" />
          {t('hotwords.add_word')}
        </button>
        <button
          type="button"
          className="dictionary-split-arrow"
          aria-haspopup="menu"
          aria-expanded={menuOpen}
          aria-label={t('hotwords.import') + ' / ' + t('hotwords.export')}
          onClick={() => setMenuOpen((open) => !open)}
        >
          <ChevronDown className={menuOpen ? 'dictionary-arrow-open' : undefined} size={14} aria-hidden="true" />
        </button>
        {menuOpen && (
          <div className="dictionary-menu" role="menu">
            <MenuItem icon={<Upload size={14} />} label={t('hotwords.import')} disabled={importing} onChoose={choose(onImport)} />
            <MenuItem
              icon={<Download size={14} />}
              label={t('hotwords.export')}
              disabled={items.length === 0 || importing}
              onChoose={choose(() => void dictionary.exportWords())}
            />
            <MenuItem
              icon={clearing ? <LoaderCircle className="dictionary-spin" size={14} /> : <Trash2 size={14} />}
              label={t('hotwords.clear')}
              danger
              disabled={items.length === 0 || importing || clearing}
              onChoose={choose(onClear)}
            />
          </div>
        )}
      </div>
    </header>
  );
}

interface MenuItemProps {
  icon: ReactNode;
  label: string;
  disabled: boolean;
  danger?: boolean;
  onChoose(): void;
}

function MenuItem({ icon, label, disabled, danger, onChoose }: MenuItemProps) {
  return (
    <button type="button" role="menuitem" className={danger ? 'dictionary-menu-danger' : undefined} disabled={disabled} onClick={onChoose}>
      <span className="dictionary-menu-icon" aria-hidden="true">
        {icon}
      </span>
      {label}
    </button>
  );
}
