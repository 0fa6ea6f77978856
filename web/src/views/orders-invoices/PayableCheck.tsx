// An order whose lines disagree with what it says its customer pays: both figures and why,
// and the seller's word on which stands: the lines (the draft is made of them), or the
// marketplace's figure where it is below the lines (they carry the difference as a
// discount). A second press while a confirmation runs is ignored.

import { useState } from 'react';
import { call } from '../../api/commands';
import type { MarketplaceOrderDetail } from '../../api/orders';
import { errorText } from '../../bridge';
import { payableChoices } from './ordersInvoices';

interface PayableCheckProps {
  detail: MarketplaceOrderDetail;
  onConfirmed: (detail: MarketplaceOrderDetail) => void;
}

export function PayableCheck({ detail, onConfirmed }: PayableCheckProps) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  if (!detail.payable_disagreement) {
    return detail.payable_confirmed ? (
      <div className="order-readiness-ok text-wrap" data-testid="order-payable-check">
        Pazaryerinin bildirdiği ödenecek tutar onaylandı; fark kalemlere indirim olarak dağıtıldı.
      </div>
    ) : null;
  }
  const statedCanStand = payableChoices(detail).stated;
  const confirm = async (stands: 'lines' | 'stated') => {
    if (busy) return;
    setBusy(true);
    setError(null);
    try {
      onConfirmed(await call('confirm_order_payable', { orderId: detail.id, stands }));
    } catch (failure: unknown) {
      setError(errorText(failure));
    } finally {
      setBusy(false);
    }
  };
  return (
    <div className="order-readiness-warning text-wrap" data-testid="order-payable-check">
      <strong>
        {detail.payable_confirmed
          ? 'Kalemlerin tutarı onaylandı: taslak kalemlerin tutarıyla oluşturulur.'
          : 'Sipariş tutarı kalemlerle uyuşmuyor: onaylanana kadar fatura taslağı oluşturulmaz.'}
      </strong>
      <span>{detail.payable_disagreement}.</span>
      {!detail.payable_confirmed && (
        <>
          <span>
            {statedCanStand
              ? 'Hangisi doğruysa onaylayın: pazaryerinin tutarı onaylanırsa fark kalemlere indirim olarak dağıtılır.'
              : 'Kalemler doğruysa onaylayın. Pazaryerinin bildirdiği tutar doğruysa siparişi pazaryerinde kontrol edip yeniden içe aktarın.'}
          </span>
          <span className="order-payable-actions">
            <button type="button" className="small-action" disabled={busy} onClick={() => void confirm('lines')}>
              Kalemlerin tutarını onayla
            </button>
            {statedCanStand && (
              <button type="button" className="small-action" disabled={busy} onClick={() => void confirm('stated')}>
                Pazaryerinin tutarını onayla
              </button>
            )}
          </span>
        </>
      )}
      {error && (
        <p className="inline-message danger text-wrap" role="alert">
          {error}
        </p>
      )}
    </div>
  );
}
