// A state that a bridge event replaces whenever it arrives, and the view may set too: the
// last progress of a long command, for one.

import { useEffect, useState, type Dispatch, type SetStateAction } from 'react';
import { listen } from '../bridge';

export function useEventState<T>(event: string): [T | null, Dispatch<SetStateAction<T | null>>] {
  const [value, setValue] = useState<T | null>(null);
  useEffect(() => {
    let stop: (() => void) | null = null;
    let dropped = false;
    listen<T>(event, setValue)
      .then((unlisten) => {
        if (dropped) unlisten();
        else stop = unlisten;
      })
      .catch(() => undefined);
    return () => {
      dropped = true;
      stop?.();
    };
  }, [event]);
  return [value, setValue];
}
