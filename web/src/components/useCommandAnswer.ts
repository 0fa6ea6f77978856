// The one data-loading hook: a command's answer, loaded when the view that uses it mounts
// and again whenever one of its keys changes or `retry` is pressed. An answer that arrives
// after a newer load started, or after the view left, is dropped; a failed load keeps the
// last answer and says why.

import { useCallback, useEffect, useState } from 'react';
import { call, type CommandAnswer, type CommandArgs, type CommandName } from '../api/commands';
import { errorText } from '../bridge';

export interface CommandAnswerState<T> {
  /** Null until the first answer. */
  answer: T | null;
  /** Why the last load failed; null when it did not. */
  error: string | null;
  retry: () => void;
}

/** Loads `command` with `args`; `keys` are what the answer may change with. */
export function useCommandAnswer<K extends CommandName>(
  command: K,
  args: CommandArgs<K>,
  keys: readonly unknown[],
): CommandAnswerState<CommandAnswer<K>> {
  const [answer, setAnswer] = useState<CommandAnswer<K> | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [attempt, setAttempt] = useState(0);
  // Arguments by value: a new object of the same arguments is no reason to load again.
  const argsText = JSON.stringify(args);
  useEffect(() => {
    let current = true;
    call(command, JSON.parse(argsText) as CommandArgs<K>).then(
      (value) => {
        if (!current) return;
        setAnswer(value);
        setError(null);
      },
      (reason: unknown) => {
        if (current) setError(errorText(reason));
      },
    );
    return () => {
      current = false;
    };
    // Keyed on the caller's keys as well: the lists whose change may change the answer.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [command, argsText, attempt, ...keys]);
  const retry = useCallback(() => setAttempt((n) => n + 1), []);
  return { answer, error, retry };
}
