// One reason of a product in the readiness list with the buttons that mend it: the screen
// its text leads to and, for a required attribute the feed does not carry, the source's
// fixed value for it.

import { useState } from 'react';
import { FixedValueDialog } from './FixedValueDialog';
import { isRequiredAttributeIssue, issueAttributeName } from './fixedValue';
import type { ProductReadinessRow } from '../../../api/readiness';
import type { ReadinessState } from './useReadiness';
import { issueActionLabel } from './readinessText';

export interface ReadinessIssueProps {
  text: string;
  warning?: boolean;
  /** The product, whose category path finds the field the attribute is read from. */
  item: Pick<ProductReadinessRow, 'category_path'>;
  /** The tab's marketplace, and its message line for the answer of a mend made here. */
  state: Pick<ReadinessState, 'marketplaceId' | 'setMessage'>;
  onFollow: () => void;
}

export function ReadinessIssue({ text, warning = false, item, state, onFollow }: ReadinessIssueProps) {
  const [fixing, setFixing] = useState(false);
  const attribute = isRequiredAttributeIssue(text) ? issueAttributeName(text) : null;
  const subject =
    state.marketplaceId === null ? null : { marketplaceId: state.marketplaceId, categoryPath: item.category_path };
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
            state.setMessage({ text: message, danger: false });
          }}
        />
      )}
    </div>
  );
}
