// The two pieces every mapping of the view is made of: the form that saves one mapping and
// the table that lists the saved ones.

import type { FormEvent, ReactNode } from 'react';
import { ClippedText } from '../../components/ClippedText';

export function submitted(action: () => unknown) {
  return (event: FormEvent) => {
    event.preventDefault();
    void action();
  };
}

export function MappingTable({ title, headings, empty, rows }: { title: string; headings: string[]; empty: string; rows: string[][] }) {
  return (
    <section className="panel mapping-table-panel" aria-label={title}>
      <div className="panel-header">
        <h2>{title}</h2>
      </div>
      <table className="mapping-list-table">
        <thead>
          <tr>
            {headings.map((h) => (
              <th key={h}>{h}</th>
            ))}
          </tr>
        </thead>
        <tbody>
          {rows.length === 0 ? (
            <tr>
              <td colSpan={headings.length} className="empty-row">
                {empty}
              </td>
            </tr>
          ) : (
            rows.map((cells, index) => (
              <tr key={index}>
                {cells.map((cell, i) => (
                  <td key={i}>
                    <ClippedText text={cell} />
                  </td>
                ))}
              </tr>
            ))
          )}
        </tbody>
      </table>
    </section>
  );
}

export function MappingForm(props: { title: string; focused: boolean; onSubmit: () => unknown; children: ReactNode; formRef?: React.Ref<HTMLFormElement> }) {
  return (
    <form
      ref={props.formRef}
      className={`panel catalog-mapping-form${props.focused ? ' catalog-panel-focus' : ''}`}
      aria-label={props.title}
      onSubmit={submitted(props.onSubmit)}
    >
      <h2>{props.title}</h2>
      {props.children}
    </form>
  );
}
