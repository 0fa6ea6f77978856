// An order whose lines disagree with what it says its customer pays: both figures and why,
// and the seller's confirmation that the lines stand (the draft is then made of them).
// A second press while the confirmation runs is ignored.

import { useState } from 'react';
import { call } from '../../api/commands';
import type { MarketplaceOrderDetail } from '../../api/orders';
import { errorText } from '../../bridge';

interface PayableCheckProps {
  detail: MarketplaceOrderDetail;
  onConfirmed: (detail: MarketplaceOrderDetail) => void;
}

export function PayableCheck({ detail, onConfirmed }: PayableCheckProps) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  if (!detail.payable_disagreement) return null;
  const confirm = async () => {
    if (busy) return;
    setBusy(true);
    setError(null);
    try {
      onConfirmed(await call('confirm_order_payable', { orderId: detail.id }));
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
            Kalemler doğruysa onaylayın. Pazaryerinin bildirdiği tutar doğruysa siparişi pazaryerinde kontrol edip yeniden
            içe aktarın.
          </span>
          <button type="button" className="small-action" disabled={busy} onClick={() => void confirm()}>
            {busy ? 'Onaylanıyor…' : 'Kalemlerin tutarını onayla'}
          </button>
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
