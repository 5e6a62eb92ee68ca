import { useRef, useState, type ChangeEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { DialogOverlay } from '../../components/dialog-overlay';
import { DictionaryHeader } from './dictionary-header';
import { AddRow, HotwordList } from './hotword-list';
import { useDictionary } from './use-dictionary';
import './dictionary-page.css';

// The custom dictionary ("/hotwords"): the signed-in user's terms on the service, added, edited,
// deleted, cleared, imported from and exported to text files.
export function DictionaryPage() {
  const dictionary = useDictionary();
  const [confirmingClear, setConfirmingClear] = useState(false);
  const picker = useRef<HTMLInputElement>(null);

  const pickFile = (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    // Emptied so that choosing the same file again still counts as a change.
    event.target.value = '';
    if (file) void dictionary.importFile(file);
  };

  return (
    <main className="dictionary-page" data-page="hotwords">
      <DictionaryHeader dictionary={dictionary} onImport={() => picker.current?.click()} onClear={() => setConfirmingClear(true)} />
      <input ref={picker} type="file" accept=".txt" hidden onChange={pickFile} data-picker="import" />
      {dictionary.add.open && <AddRow dictionary={dictionary} />}
      <HotwordList dictionary={dictionary} />
      {confirmingClear && (
        <ClearConfirmation
          onCancel={() => setConfirmingClear(false)}
          onConfirm={() => {
            setConfirmingClear(false);
            void dictionary.clearAll();
          }}
        />
      )}
    </main>
  );
}

function ClearConfirmation({ onCancel, onConfirm }: { onCancel(): void; onConfirm(): void }) {
  const { t } = useTranslation();
  return (
    <DialogOverlay onClose={onCancel}>
      <div className="dictionary-dialog" role="alertdialog" aria-modal="true" aria-labelledby="dictionary-clear-title">
        <h2 id="dictionary-clear-title">{t('hotwords.clear')}</h2>
        <p>{t('hotwords.clear_confirm')}</p>
        <div className="dictionary-dialog-buttons">
          <button type="button" className="dictionary-cancel" onClick={onCancel}>
            {t('common.cancel')}
          </button>
          <button type="button" className="dictionary-danger" onClick={onConfirm}>
            {t('common.confirm')}
          </button>
        </div>
      </div>
    </DialogOverlay>
  );
}
