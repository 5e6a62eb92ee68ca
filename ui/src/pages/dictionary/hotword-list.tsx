import { BookOpen, Check, CircleAlert, LoaderCircle, Undo2, X } from 'lucide-react';
import { useEffect, useRef, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';

import type { HotwordItem } from '../../bridge/commands';
import type { Dictionary } from './use-dictionary';

// Enter and Escape of the dictionary's text fields.
const onKeys = (enter: () => void, escape: () => void) => (event: KeyboardEvent<HTMLInputElement>) => {
  if (event.key === 'Enter') enter();
  else if (event.key === 'Escape') escape();
};

// Keeps the focus in the text field when a button beside it is pressed.
const keepFocus = (event: { preventDefault(): void }) => event.preventDefault();

export function AddRow({ dictionary }: { dictionary: Dictionary }) {
  const { t } = useTranslation();
  const { add, saving } = dictionary;
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => input.current?.focus(), []);
  const submit = () => void add.submit();
  return (
    <div className="dictionary-add-row">
      <input
        ref={input}
        type="text"
        value={add.text}
        placeholder={t('hotwords.input_placeholder')}
        onChange={(event) => add.setText(event.target.value)}
        onKeyDown={onKeys(submit, add.close)}
      />
      <button
        type="button"
        className="dictionary-icon-button dictionary-confirm"
        aria-label={t('common.confirm')}
        disabled={add.text.trim() === '' || saving}
        onMouseDown={keepFocus}
        onClick={submit}
      >
        <Check size={16} aria-hidden="true" />
      </button>
      <button type="button" className="dictionary-icon-button" aria-label={t('common.cancel')} onClick={add.close}>
        <X size={16} aria-hidden="true" />
      </button>
    </div>
  );
}

// The scrolling list area: spinner, load error, empty view or the terms.
export function HotwordList({ dictionary }: { dictionary: Dictionary }) {
  const { t } = useTranslation();
  const { items, loading, loadFailed, add } = dictionary;

  let body;
  if (loading) {
    body = <LoaderCircle className="dictionary-spin dictionary-spinner" size={24} aria-hidden="true" />;
  } else if (loadFailed) {
    body = (
      <div className="dictionary-placeholder" data-view="load-error">
        <CircleAlert size={32} aria-hidden="true" />
        <span className="dictionary-placeholder-title">{t('hotwords.load_error_title')}</span>
        <span>{t('hotwords.load_error_desc')}</span>
        <button type="button" className="dictionary-retry" onClick={dictionary.retry}>
          {t('hotwords.load_error_retry')}
        </button>
      </div>
    );
  } else if (items.length === 0 && !add.open) {
    body = (
      <div className="dictionary-placeholder" data-view="empty">
        <BookOpen size={32} aria-hidden="true" />
        <span className="dictionary-placeholder-title">{t('hotwords.empty_title')}</span>
        <span>{t('hotwords.empty_desc')}</span>
      </div>
    );
  } else {
    body = (
      <ul className="dictionary-rows">
        {items.map((item) => (
          <HotwordRow key={item.id} item={item} dictionary={dictionary} />
        ))}
      </ul>
    );
  }
  return (
    <div className="dictionary-list" ref={dictionary.listRef} aria-busy={loading}>
      {body}
    </div>
  );
}

function HotwordRow({ item, dictionary }: { item: HotwordItem; dictionary: Dictionary }) {
  const { t } = useTranslation();
  const { edit, saving } = dictionary;
  const row = useRef<HTMLLIElement>(null);
  const highlighted = dictionary.highlightedId === item.id;
  useEffect(() => {
    if (highlighted) row.current?.scrollIntoView({ behavior: 'smooth', block: 'nearest' });
  }, [highlighted]);

  const className = `dictionary-row${highlighted ? ' dictionary-row-highlighted' : ''}`;
  if (edit.id === item.id) {
    const commit = () => void edit.commit();
    return (
      <li ref={row} className={className} data-word={item.word} data-editing="">
        <input
          type="text"
          autoFocus
          value={edit.text}
          disabled={saving}
          onChange={(event) => edit.setText(event.target.value)}
          onKeyDown={onKeys(commit, edit.cancel)}
        />
        <button type="button" className="dictionary-icon-button dictionary-confirm" aria-label={t('common.confirm')} disabled={saving} onClick={commit}>
          <Check size={16} aria-hidden="true" />
        </button>
        <button type="button" className="dictionary-icon-button" aria-label={t('common.cancel')} onClick={edit.cancel}>
          <Undo2 size={16} aria-hidden="true" />
        </button>
      </li>
    );
  }
  return (
    <li ref={row} className={className} data-word={item.word} data-highlighted={highlighted || undefined} onClick={() => edit.start(item)}>
      <span className="dictionary-word">{item.word}</span>
      <button
        type="button"
        className="dictionary-icon-button dictionary-delete"
        aria-label={t('history.delete')}
        onClick={(event) => {
          event.stopPropagation();
          void dictionary.remove(item);
        }}
      >
        <X size={14} aria-hidden="true" />
      </button>
    </li>
  );
}
