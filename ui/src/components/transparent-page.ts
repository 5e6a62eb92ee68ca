import { useEffect } from 'react';

// The small windows draw one card or pill; everything around it must let the desktop show through.
export function useTransparentPage(): void {
  useEffect(() => {
    document.documentElement.style.background = 'transparent';
    document.body.style.background = 'transparent';
  }, []);
}
