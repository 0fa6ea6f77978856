// An action runner that starts its command at most once at a time. The ref is set
// synchronously, so a second click inside the same event-loop task is ignored even
// before React re-renders; `running` is for disabling the button.

import { useCallback, useRef, useState } from 'react';

export interface SingleFlight {
  /** Whether the action is running (for disabling its button). */
  running: boolean;
  /** Runs `action` unless one is already running; a second start resolves to `undefined`. */
  run: <T>(action: () => Promise<T>) => Promise<T | undefined>;
}

export function useSingleFlight(): SingleFlight {
  const inFlight = useRef(false);
  const [running, setRunning] = useState(false);
  const run = useCallback(async <T,>(action: () => Promise<T>): Promise<T | undefined> => {
    if (inFlight.current) return undefined;
    inFlight.current = true;
    setRunning(true);
    try {
      return await action();
    } finally {
      inFlight.current = false;
      setRunning(false);
    }
  }, []);
  return { running, run };
}
