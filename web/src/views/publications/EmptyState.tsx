// The matrix panel's empty state: a title, its explanation and, where one helps, the
// button that leads on.

import type { ReactNode } from 'react';

export function EmptyState({ title, text, children }: { title: string; text: string; children?: ReactNode }) {
  return (
    <div className="publication-empty">
      <strong>{title}</strong>
      <p className="text-wrap">{text}</p>
      {children}
    </div>
  );
}
