// The answer to a button (success, refusal or error), shown where that button stands and
// brought into view when it appears or changes, an error in the danger tone, a wait in
// the waiting tone and an answer with nothing done in the neutral one. A view
// keeps one answer at a time: a new one replaces the last wherever it stood.

import { useEffect, useRef } from 'react';

export interface Answer {
  text: string;
  tone: 'success' | 'danger' | 'waiting' | 'neutral';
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
  const toneClass = { success: '', danger: 'danger', waiting: 'warning', neutral: 'neutral' }[answer.tone];
  const classes = ['inline-message', 'action-answer', 'text-wrap', toneClass, className ?? ''].filter(Boolean);
  return (
    <div ref={ref} className={classes.join(' ')} role={danger ? 'alert' : 'status'} data-testid={testId}>
      {answer.text}
    </div>
  );
}
