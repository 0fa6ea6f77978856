// "Onay durumlarını yenile": queues a read of Trendyol's word on the ticked products (none
// ticked: every waiting one) of each Trendyol account, once at a time.

import { RefreshCw } from 'lucide-react';
import { useRef, useState } from 'react';
import { call } from '../../api/commands';
import type { MarketplaceAccountOptionRow } from '../../api/listings';
import { errorText } from '../../bridge';
import { useLinks } from '../../frame/links';

interface ApprovalRefreshProps {
  columns: MarketplaceAccountOptionRow[];
  tickedIds: number[];
  disabled: boolean;
}

export function ApprovalRefresh({ columns, tickedIds, disabled }: ApprovalRefreshProps) {
  const links = useLinks();
  const running = useRef(false);
  const [runningAccount, setRunningAccount] = useState<number | null>(null);
  const [result, setResult] = useState<{ text: string; failed: boolean } | null>(null);
  const trendyol = columns.filter((column) => column.marketplace_code === 'trendyol');
  if (trendyol.length === 0) return null;

  const refresh = async (accountId: number) => {
    if (running.current) return;
    running.current = true;
    setRunningAccount(accountId);
    setResult(null);
    try {
      const job = await call('refresh_trendyol_approvals', {
        request: { account_id: accountId, product_ids: tickedIds.length > 0 ? tickedIds : null },
      });
      setResult({ text: `Trendyol onay durumu okuması kuyruğa alındı. Job #${job.id}.`, failed: false });
      await links.call.refreshJobs();
    } catch (error) {
      setResult({ text: errorText(error), failed: true });
    } finally {
      running.current = false;
      setRunningAccount(null);
    }
  };

  return (
    <>
      {trendyol.map((column) => (
        <button
          key={column.account_id}
          type="button"
          className="small-action"
          disabled={disabled || runningAccount !== null}
          title={tickedIds.length > 0 ? 'Seçili ürünlerin onay durumu okunur.' : 'Onay bekleyen tüm ürünler okunur.'}
          onClick={() => void refresh(column.account_id)}
        >
          <RefreshCw size={13} aria-hidden className={runningAccount === column.account_id ? 'spin' : undefined} />
          {trendyol.length > 1 ? `Onay durumlarını yenile · ${column.account_name}` : 'Onay durumlarını yenile'}
        </button>
      ))}
      {result && (
        <span
          className={result.failed ? 'publication-cell-error text-wrap' : 'text-wrap'}
          role={result.failed ? 'alert' : 'status'}
          data-testid="approval-refresh-result"
        >
          {result.text}
        </span>
      )}
    </>
  );
}
