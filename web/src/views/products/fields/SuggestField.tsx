// A text field with its menu of local entries, which also offers to add the typed text
// as a new entry. The menu reacts to the mouse press, so the field keeps focus.

import { matchingSuggestions, noMatchText, offersQuickAdd, quickAddLabel, type Suggestion, type SuggestKind } from '../manualProduct';

export interface SuggestFieldProps {
  label: string;
  kind: SuggestKind;
  value: string;
  entries: Suggestion[];
  placeholder: string;
  open: boolean;
  adding: boolean;
  onOpen: () => void;
  onClose: () => void;
  onChange: (value: string) => void;
  onAdd: () => void;
}

export function SuggestField(props: SuggestFieldProps) {
  const { value, entries, open } = props;
  const shown = matchingSuggestions(entries, value);
  const showMenu = open && (entries.length > 0 || value.trim() !== '');
  const menuId = `${props.kind}-suggestions`;
  return (
    <div className="suggest-field">
      <label>
        {props.label}
        <input
          value={value}
          placeholder={props.placeholder}
          aria-controls={showMenu ? menuId : undefined}
          aria-expanded={showMenu}
          onFocus={props.onOpen}
          onBlur={props.onClose}
          onChange={(e) => {
            props.onChange(e.target.value);
            props.onOpen();
          }}
        />
      </label>
      {showMenu && (
        <div className="suggest-menu" id={menuId} role="listbox" aria-label={`${props.label} önerileri`}>
          {offersQuickAdd(entries, value) && (
            <button
              type="button"
              className="suggest-add"
              disabled={props.adding}
              onMouseDown={(e) => {
                e.preventDefault();
                props.onAdd();
              }}
            >
              {quickAddLabel(props.kind, value)}
            </button>
          )}
          {shown.length === 0 ? (
            <p className="suggest-empty text-wrap">{noMatchText(props.kind)}</p>
          ) : (
            shown.map((entry) => (
              <div
                key={entry.id}
                role="option"
                aria-selected={entry.label === value}
                className="suggest-option"
                onMouseDown={(e) => {
                  e.preventDefault();
                  props.onChange(entry.label);
                  props.onClose();
                }}
              >
                <span className="text-clip" title={entry.label}>
                  {entry.label}
                </span>
                <small>{entry.productCount} ürün</small>
              </div>
            ))
          )}
        </div>
      )}
    </div>
  );
}
