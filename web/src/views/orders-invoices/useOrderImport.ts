// The order import of the view: its date range and record limit, the card's record
// (the import's own events while it runs, then its outcome) and the run itself, which
// ignores a second start while one runs.

import { useState } from 'react';
import { call } from '../../api/commands';
import type { OrderImportProgress } from '../../api/orders';
import { errorText } from '../../bridge';
import { useSingleFlight } from '../../components/useSingleFlight';
import { importFailedProgress, importStartProgress, orderImportRequest } from './ordersInvoices';
import { importOutcome, outcomeTone, type ImportOutcome } from './orderImportOutcome';
import type { OrdersAnswer } from './ordersAnswer';

interface Links {
  setMessage: (text: string | null, place?: OrdersAnswer['place'], tone?: OrdersAnswer['tone']) => void;
  refreshOrdersInvoices: () => Promise<void>;
}

export function useOrderImport({ setMessage, refreshOrdersInvoices }: Links) {
  const [orderImportDaysBack, setOrderImportDaysBack] = useState('7');
  const [orderImportLimit, setOrderImportLimit] = useState('500');
  const [orderImportProgress, setOrderImportProgress] = useState<OrderImportProgress | ImportOutcome | null>(null);
  const importing = useSingleFlight();

  const importMarketplaceOrders = () =>
    importing.run(async () => {
      setMessage(null);
      const request = orderImportRequest(orderImportDaysBack, orderImportLimit);
      setOrderImportProgress(importStartProgress(request.days_back, request.limit));
      try {
        const result = await call('import_marketplace_orders', { request });
        const outcome = importOutcome(result);
        // Nothing to read: the card says so with the way on; no answer of success above it.
        setMessage(outcome.phase === 'empty' ? null : `${result.message} Pazaryeri: ${result.marketplace_count}`, 'top', outcomeTone(outcome));
        setOrderImportProgress(outcome);
        await refreshOrdersInvoices();
      } catch (error) {
        setMessage(errorText(error), 'top', 'danger');
        setOrderImportProgress(importFailedProgress(errorText(error)));
      }
    });

  return {
    orderImportDaysBack,
    orderImportLimit,
    orderImportProgress,
    isImportingOrders: importing.running,
    setOrderImportDaysBack,
    setOrderImportLimit,
    setOrderImportProgress,
    importMarketplaceOrders,
  };
}
