import { useEffect, useState } from 'react';

// Whether the page's window has been on the screen at least once. A page in a hidden window still
// lays out and animates what it holds: what only a user can look at may wait until the window shows.
export function useSeenOnce(): boolean {
  const [seen, setSeen] = useState(() => document.visibilityState === 'visible');
  useEffect(() => {
    if (seen) return;
    const look = () => {
      if (document.visibilityState === 'visible') setSeen(true);
    };
    document.addEventListener('visibilitychange', look);
    look();
    return () => document.removeEventListener('visibilitychange', look);
  }, [seen]);
  return seen;
}
