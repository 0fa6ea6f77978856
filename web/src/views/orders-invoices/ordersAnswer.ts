// The types the orders view's hooks share: where an answer stands and what the view is given.

import type { Answer } from '../../components/ActionAnswer';

/**
 * Where an answer stands: beside the top bar's buttons, the batch invoice buttons, the
 * order detail, the provider form, or the row of the invoice (its id) whose button asked.
 */
export type AnswerPlace = 'top' | 'batch' | 'order' | 'providers' | number;

export interface OrdersAnswer extends Answer {
  place: AnswerPlace;
}

export interface OrdersInvoicesOptions {
  refreshJobs: () => Promise<void>;
}
