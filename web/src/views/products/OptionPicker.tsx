// The manual form's option picker: up to three option names from the fixed list, with
// a chip per chosen name that removes it.

import { X } from 'lucide-react';
import { OPTION_NAMES, chooseOption } from './manualProduct';

export function OptionPicker({ chosen, onPick }: { chosen: string[]; onPick: (next: string[]) => void }) {
  return (
    <div className="full-field option-picker" role="group" aria-label="Seçenekler">
      <div className="option-picker-head">
        <strong>Seçenekler</strong>
        <span>{chosen.length} seçenek</span>
      </div>
      <div className="option-choices">
        {OPTION_NAMES.map((name) => {
          const selected = chosen.includes(name);
          return (
            <button
              key={name}
              type="button"
              className={selected ? 'option-choice selected' : 'option-choice'}
              aria-pressed={selected}
              disabled={!selected && chosen.length >= 3}
              onClick={() => onPick(chooseOption(chosen, name))}
            >
              {name}
            </button>
          );
        })}
      </div>
      {chosen.length > 0 && (
        <div className="option-choices chosen">
          {chosen.map((name) => (
            <button
              key={name}
              type="button"
              className="chip"
              aria-label={`${name} seçeneğini kaldır`}
              onClick={() => onPick(chosen.filter((n) => n !== name))}
            >
              {name}
              <X size={12} aria-hidden="true" />
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
