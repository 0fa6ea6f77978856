// The answer to a button (success, refusal or error), shown where that button stands and
// brought into view when it appears or changes, an error in the danger tone. A view
// keeps one answer at a time: a new one replaces the last wherever it stood.

import { useEffect, useRef } from 'react';

export interface Answer {
  text: string;
  tone: 'success' | 'danger';
}

interface Props {
  answer: Answer | null;
  testId?: string;
  className?: string;
}

export function ActionAnswer({ answer, testId, className }: Props) {
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (answer) ref.current?.scrollIntoView({ block: 'nearest' });
  }, [answer]);
  if (!answer) return null;
  const danger = answer.tone === 'danger';
  const classes = ['inline-message', 'action-answer', 'text-wrap', danger ? 'danger' : '', className ?? ''].filter(Boolean);
  return (
    <div ref={ref} className={classes.join(' ')} role={danger ? 'alert' : 'status'} data-testid={testId}>
      {answer.text}
    </div>
  );
}
