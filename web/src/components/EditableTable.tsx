// A table of named rows that edits one row in place: each row shows its text and count
// with "Düzenle" and "Sil"; the row being edited shows its editor with "Kaydet" and "İptal".

import { useState, type ReactNode } from 'react';

export interface EditableTableProps<Row, Draft> {
  rows: readonly Row[];
  className: string;
  /** Headings of the text, count and action columns. */
  headings: readonly [string, string, string];
  /** Shown in place of the table when there are no rows. */
  emptyText: string;
  busy: boolean;
  rowId: (row: Row) => number;
  rowTestId: (row: Row) => string;
  rowCount: (row: Row) => number;
  renderText: (row: Row) => ReactNode;
  /** The editor's starting values for a row. */
  draftOf: (row: Row) => Draft;
  renderEditor: (row: Row, draft: Draft, setDraft: (draft: Draft) => void) => ReactNode;
  /** Saves an edit; the editor closes once it settles, whatever its outcome. */
  onSave: (row: Row, draft: Draft) => Promise<unknown>;
  onDelete: (row: Row) => void;
}

export function EditableTable<Row, Draft>(props: EditableTableProps<Row, Draft>) {
  const [editing, setEditing] = useState<{ id: number; draft: Draft } | null>(null);
  const { busy } = props;
  if (props.rows.length === 0) return <p className="empty-state">{props.emptyText}</p>;

  const save = async (row: Row, draft: Draft) => {
    await props.onSave(row, draft);
    setEditing(null);
  };
  const [textHeading, countHeading, actionHeading] = props.headings;
  return (
    <table className={props.className}>
      <thead>
        <tr>
          <th>{textHeading}</th>
          <th>{countHeading}</th>
          <th>{actionHeading}</th>
        </tr>
      </thead>
      <tbody>
        {props.rows.map((row) => {
          const id = props.rowId(row);
          const draft = editing?.id === id ? editing.draft : null;
          return (
            <tr key={id} data-testid={props.rowTestId(row)}>
              <td>
                {draft !== null
                  ? props.renderEditor(row, draft, (next) => setEditing({ id, draft: next }))
                  : props.renderText(row)}
              </td>
              <td>{props.rowCount(row)}</td>
              <td>
                {draft !== null ? (
                  <>
                    <button type="button" className="primary-action" disabled={busy} onClick={() => void save(row, draft)}>
                      Kaydet
                    </button>
                    <button type="button" className="ghost-action" disabled={busy} onClick={() => setEditing(null)}>
                      İptal
                    </button>
                  </>
                ) : (
                  <>
                    <button
                      type="button"
                      className="ghost-action"
                      disabled={busy}
                      onClick={() => setEditing({ id, draft: props.draftOf(row) })}
                    >
                      Düzenle
                    </button>
                    <button type="button" className="ghost-action danger" disabled={busy} onClick={() => props.onDelete(row)}>
                      Sil
                    </button>
                  </>
                )}
              </td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}
