// Text pieces of the product forms: a labelled input, a text area and a select of fixed
// choices. The label wraps its control, so a field is found by its label.

interface TextFieldProps {
  label: string;
  value: string;
  placeholder?: string;
  required?: boolean;
  className?: string;
  /** The control a dialog focuses first. */
  autoFocus?: boolean;
  onChange: (value: string) => void;
}

export function TextField({ label, value, placeholder, required = false, className, autoFocus = false, onChange }: TextFieldProps) {
  return (
    <label className={className}>
      {label}
      <input
        required={required}
        placeholder={placeholder}
        value={value}
        onChange={(e) => onChange(e.target.value)}
        data-autofocus={autoFocus || undefined}
      />
    </label>
  );
}

interface TextAreaFieldProps {
  label: string;
  value: string;
  rows: number;
  onChange: (value: string) => void;
}

/** A text area across the whole form row. */
export function TextAreaField({ label, value, rows, onChange }: TextAreaFieldProps) {
  return (
    <label className="full-field">
      {label}
      <textarea rows={rows} value={value} onChange={(e) => onChange(e.target.value)} />
    </label>
  );
}

export interface Choice {
  value: string;
  label: string;
}

interface SelectFieldProps {
  label: string;
  value: string;
  choices: readonly Choice[];
  onChange: (value: string) => void;
}

export function SelectField({ label, value, choices, onChange }: SelectFieldProps) {
  return (
    <label>
      {label}
      <select value={value} onChange={(e) => onChange(e.target.value)}>
        {choices.map((c) => (
          <option key={c.value} value={c.value}>
            {c.label}
          </option>
        ))}
      </select>
    </label>
  );
}
