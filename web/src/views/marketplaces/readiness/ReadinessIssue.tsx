// One reason of a product in the readiness list with the buttons that mend it: the screen
// its text leads to and, for a required attribute the feed does not carry, the source's
// fixed value for it.

import { useState } from 'react';
import { FixedValueDialog } from './FixedValueDialog';
import { isRequiredAttributeIssue, issueAttributeName } from './fixedValue';
import type { AttributeSubject } from './useAttributeField';
import { issueActionLabel } from './readinessText';

export interface ReadinessIssueProps {
  text: string;
  warning?: boolean;
  /** The product's marketplace and category path, for the fixed value's field. */
  subject: AttributeSubject | null;
  onFollow: () => void;
  /** The answer of a mend made here, for the tab's message line. */
  onAnswer: (message: string) => void;
}

export function ReadinessIssue({ text, warning = false, subject, onFollow, onAnswer }: ReadinessIssueProps) {
  const [fixing, setFixing] = useState(false);
  const attribute = isRequiredAttributeIssue(text) ? issueAttributeName(text) : null;
  return (
    <div className={warning ? 'readiness-issue readiness-warning' : 'readiness-issue'}>
      <span className="text-wrap">{text}</span>
      <button type="button" className="secondary-soft-action" onClick={onFollow}>
        {issueActionLabel(text)}
      </button>
      {attribute !== null && (
        <button type="button" className="secondary-soft-action" onClick={() => setFixing(true)}>
          Sabit Değer Gir
        </button>
      )}
      {fixing && attribute !== null && (
        <FixedValueDialog
          attribute={attribute}
          subject={subject}
          onCancel={() => setFixing(false)}
          onSaved={(message) => {
            setFixing(false);
            onAnswer(message);
          }}
        />
      )}
    </div>
  );
}
