import { Check, LoaderCircle } from 'lucide-react';
import { useEffect, useRef, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

import type { SignInScreenHandle } from './use-sign-in';

// How a screen draws the entry: its own class names, icon size and an icon inside the field.
export interface ManualCodeLook {
  field: string;
  confirm: string;
  spinner: string;
  iconSize: number;
  fieldIcon?: ReactNode;
  // The button reads "Verifying..." while the code is checked, not only shows the spinner.
  verifyingLabel?: boolean;
}

// The pasted-code field and its confirm button, the same on the settings page and the onboarding's
// sign-in step; each screen frames them with its own texts. The field takes the focus when it
// opens, so the user can paste at once.
export function ManualCodeEntry({ screen, look, submitOnEnter = false }: {
  screen: SignInScreenHandle;
  look: ManualCodeLook;
  // The onboarding step sends the code on Enter; the settings page only by its button.
  submitOnEnter?: boolean;
}) {
  const { t } = useTranslation();
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => input.current?.focus(), []);
  const submit = () => void screen.submitAuthCode();
  const label = screen.verifying && look.verifyingLabel ? 'settings.account.manual_auth_verifying' : 'settings.account.manual_auth_confirm';

  return (
    <>
      <label className={look.field}>
        {look.fieldIcon}
        <input
          ref={input}
          type="text"
          value={screen.code}
          placeholder={t('settings.account.manual_auth_placeholder')}
          disabled={screen.verifying}
          onChange={(event) => screen.setCode(event.target.value)}
          onKeyDown={(event) => {
            if (submitOnEnter && event.key === 'Enter') submit();
          }}
        />
      </label>
      <button type="button" className={look.confirm} disabled={screen.verifying || screen.code.trim() === ''} onClick={submit}>
        {screen.verifying ? (
          <LoaderCircle className={look.spinner} size={look.iconSize} aria-hidden="true" />
        ) : (
          <Check size={look.iconSize} aria-hidden="true" />
        )}
        {t(label)}
      </button>
    </>
  );
}
