// The dictionary page's state and every change it sends to the service. Each change is one command
// call; the list shown is the only copy the page keeps.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import {
  addHotword,
  clearHotwords,
  deleteHotword,
  listHotwords,
  updateHotword,
  writeTextFile,
  type HotwordItem,
} from '../../bridge/commands';
import { save } from '../../bridge/plugins/dialog';
import { serviceFailureKey, showToast } from '../../notice';
import { settings, useSettingsStore } from '../../stores';
import { VOICE_SETTINGS_TIP } from '../../tips';
import { decideAdd, decideEdit, exportContent, MAX_WORD_LENGTH, parseImportedTerms, positionOf, putBack } from './hotword-rules';

const HIGHLIGHT_MS = 1500;
const EXPORT_FILE_NAME = 'hotwords.txt';

export function useDictionary() {
  const { t } = useTranslation();
  const apiKey = useSettingsStore((state) => state.server.apiKey);
  const apiUrl = useSettingsStore((state) => state.server.apiUrl);

  // The list and the saving mark live in refs too: async steps and fast key presses must see the
  // latest, not the one their render saw.
  const [items, setItemsState] = useState<HotwordItem[]>([]);
  const itemsRef = useRef(items);
  const setItems = (change: (list: HotwordItem[]) => HotwordItem[]) => {
    itemsRef.current = change(itemsRef.current);
    setItemsState(itemsRef.current);
  };
  const [saving, setSavingState] = useState(false);
  const savingRef = useRef(false);
  const setSaving = (value: boolean) => {
    savingRef.current = value;
    setSavingState(value);
  };

  const [loading, setLoading] = useState(true);
  const [loadFailed, setLoadFailed] = useState(false);
  const [importing, setImporting] = useState(false);
  const [clearing, setClearing] = useState(false);
  const [addOpen, setAddOpen] = useState(false);
  const [addText, setAddText] = useState('');
  const [editingId, setEditingId] = useState<string | null>(null);
  const [editText, setEditText] = useState('');
  const [highlightedId, setHighlightedId] = useState<string | null>(null);
  const highlightTimer = useRef<ReturnType<typeof setTimeout>>(undefined);
  // The scrolling list, which shows a term just added at its top.
  const listRef = useRef<HTMLDivElement>(null);

  useEffect(() => settings.store.getState().markTipInteracted(VOICE_SETTINGS_TIP), []);

  const load = useCallback(() => {
    if (!apiKey) {
      setLoading(false);
      return;
    }
    setLoadFailed(false);
    listHotwords(apiUrl)
      .then(
        (list) => setItems(() => list),
        (error: unknown) => {
          console.error('[Hotwords] Failed to load:', error);
          setLoadFailed(true);
        },
      )
      .finally(() => setLoading(false));
  }, [apiKey, apiUrl]);

  useEffect(load, [load]);
  useEffect(() => () => clearTimeout(highlightTimer.current), []);

  const retry = () => {
    setLoading(true);
    load();
  };

  const refused = (error: unknown) => showToast(t(serviceFailureKey(error)));
  const tooLong = () => showToast(t('hotwords.word_too_long', { max: MAX_WORD_LENGTH }));

  function highlight(id: string) {
    clearTimeout(highlightTimer.current);
    setHighlightedId(id);
    highlightTimer.current = setTimeout(() => setHighlightedId(null), HIGHLIGHT_MS);
  }

  async function add() {
    if (savingRef.current) return;
    const decision = decideAdd(addText, itemsRef.current);
    switch (decision.kind) {
      case 'empty':
        return;
      case 'too-long':
        tooLong();
        return;
      case 'duplicate':
        highlight(decision.item.id);
        setAddText('');
        return;
    }
    setSaving(true);
    try {
      const item = await addHotword(apiUrl, decision.word);
      setItems((list) => [item, ...list]);
      setAddText('');
      listRef.current?.scrollTo({ top: 0, behavior: 'smooth' });
    } catch (error) {
      console.error('[Hotwords] Failed to add:', error);
      console.error('[Hotwords] Failed to add message string:', String(error));
      refused(error);
    } finally {
      setSaving(false);
    }
  }

  async function remove(item: HotwordItem) {
    const position = positionOf(itemsRef.current, item.id);
    if (!position) return;
    setItems((list) => list.filter((other) => other.id !== item.id));
    try {
      await deleteHotword(apiUrl, item.id);
    } catch (error) {
      console.error('[Hotwords] Failed to delete:', error);
      // NOTE: only this term comes back; putting back the whole earlier list would hide a term
      // added while the delete was under way, though the service kept it.
      setItems((list) => putBack(list, item, position));
      refused(error);
    }
  }

  function startEdit(item: HotwordItem) {
    setEditingId(item.id);
    setEditText(item.word);
  }

  const endEdit = (id: string) => setEditingId((editing) => (editing === id ? null : editing));

  async function commitEdit() {
    if (savingRef.current || editingId === null) return;
    const id = editingId;
    const decision = decideEdit(id, editText, itemsRef.current);
    if (decision.kind !== 'update') {
      endEdit(id);
      if (decision.kind === 'delete') await remove(decision.item);
      if (decision.kind === 'too-long') tooLong();
      return;
    }
    setSaving(true);
    try {
      const updated = await updateHotword(apiUrl, id, decision.word);
      setItems((list) => list.map((other) => (other.id === id ? updated : other)));
    } catch (error) {
      console.error('[Hotwords] Failed to update:', error);
      refused(error);
    } finally {
      setSaving(false);
      endEdit(id);
    }
  }

  function openAddRow() {
    setAddOpen(true);
    setEditingId(null);
  }

  function closeAddRow() {
    setAddOpen(false);
    setAddText('');
  }

  async function importFile(file: File) {
    let terms: string[];
    try {
      terms = parseImportedTerms(new TextDecoder('utf-8').decode(await file.arrayBuffer()));
    } catch (error) {
      console.error('[Hotwords] Failed to read the file:', error);
      return;
    }
    if (terms.length === 0) {
      showToast(t('hotwords.import_empty'));
      return;
    }
    setImporting(true);
    // Terms added by hand meanwhile are not looked at: the list as the import began, plus its own.
    const known = new Set(itemsRef.current.map((item) => item.word));
    const added: HotwordItem[] = [];
    for (const word of terms) {
      if (known.has(word)) continue;
      try {
        const item = await addHotword(apiUrl, word);
        added.push(item);
        known.add(word);
      } catch (error) {
        console.error('[Hotwords] Import failed for word:', word, error);
      }
    }
    setItems((list) => [...list, ...added]);
    setImporting(false);
    if (added.length > 0) showToast(t('hotwords.import_success', { count: added.length }), 'success');
    else showToast(t('hotwords.import_empty'), 'info');
  }

  async function exportWords() {
    if (itemsRef.current.length === 0) return;
    try {
      const path = await save({
        defaultPath: EXPORT_FILE_NAME,
        filters: [{ name: t('hotwords.title'), extensions: ['txt'] }],
      });
      if (path === null) return;
      const list = itemsRef.current;
      await writeTextFile(path, exportContent(list));
      showToast(t('hotwords.export_success', { count: list.length }), 'success');
    } catch (error) {
      console.error('[Hotwords] Export failed:', error);
      showToast(t('hotwords.save_failed'));
    }
  }

  async function clearAll() {
    setClearing(true);
    try {
      await clearHotwords(apiUrl);
      setItems(() => []);
      settings.store.getState().setToviSettingCache({ hotwordCount: 0 });
      showToast(t('hotwords.clear_success'), 'success');
    } catch (error) {
      console.error('[Hotwords] Failed to clear all:', error);
      showToast(t('hotwords.save_failed'));
    } finally {
      setClearing(false);
    }
  }

  return {
    items,
    listRef,
    loading,
    loadFailed,
    saving,
    importing,
    clearing,
    highlightedId,
    retry,
    add: { open: addOpen, text: addText, setText: setAddText, show: openAddRow, close: closeAddRow, submit: add },
    edit: { id: editingId, text: editText, setText: setEditText, start: startEdit, cancel: () => setEditingId(null), commit: commitEdit },
    remove,
    importFile,
    exportWords,
    clearAll,
  };
}

export type Dictionary = ReturnType<typeof useDictionary>;
