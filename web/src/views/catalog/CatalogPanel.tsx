// The panel every local master data page is built of, and its forms' submit handler.

import type { FormEvent, ReactNode } from 'react';

export function CatalogPanel({ title, action, children }: { title: string; action?: ReactNode; children: ReactNode }) {
  return (
    <section className="panel" aria-label={title}>
      <div className="panel-header">
        <h2>{title}</h2>
        {action}
      </div>
      {children}
    </section>
  );
}

/** A form's submit handler that runs the action instead of navigating. */
export function submitted(action: () => unknown) {
  return (event: FormEvent) => {
    event.preventDefault();
    void action();
  };
}
