// The publish logs' state and commands: the records of the marketplace, the loading
// message, the filter, and the re-send (after a fresh readiness check) and batch re-check
// of a record, with the fixes that its cards and readiness issues lead to.

import { useCallback, useEffect, useRef, useState } from 'react';
import { call } from '../../../api/commands';
import type { PublishSyncRow } from '../../../api/listings';
import type { ProductReadinessCheck } from '../../../api/readiness';
import { errorText } from '../../../bridge';
import { useLinks, useSourceValueLists, useViewPlace } from '../../../frame/links';
import { followFix } from '../readiness/followFix';
import { isDefaultsIssue, readinessFixHint, readinessIssueArea } from '../readiness/readinessText';
import {
  loadedMessage,
  logCardFix,
  notReadyMessage,
  outcomeUnknown,
  unknownResendQuestion,
  type IssueCard,
  type LogFilter,
} from './publishLogs';

export type PublishLogsState = ReturnType<typeof usePublishLogs>;

export function usePublishLogs(marketplaceId: number | null, openDefaults: (() => void) | undefined) {
  const links = useLinks();
  const { navigate } = useViewPlace();
  const sources = useSourceValueLists();
  const [records, setRecords] = useState<PublishSyncRow[]>([]);
  const [loading, setLoading] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const [filter, setFilter] = useState<LogFilter>('all');
  const [recheckId, setRecheckId] = useState<number | null>(null);
  const [resendId, setResendId] = useState<number | null>(null);
  const [checks, setChecks] = useState<ReadonlyMap<number, ProductReadinessCheck>>(new Map());
  const resending = useRef(false);
  const loadCount = useRef(0);

  // `outcome` is the message of the action that asked for the reload; it stays on screen.
  const load = useCallback(async (id: number | null, outcome?: string) => {
    if (id === null) {
      setRecords([]);
      setMessage('Gönderim logları için Trendyol pazaryeri kaydı bulunamadı.');
      return;
    }
    const mine = ++loadCount.current;
    setLoading(true);
    setMessage('Trendyol gönderim sonuçları okunuyor.');
    try {
      const rows = await call('list_marketplace_publish_syncs', { request: { marketplace_id: id, status: 'all', limit: 100 } });
      if (mine !== loadCount.current) return;
      setRecords(rows);
      setMessage(outcome ?? loadedMessage(rows.length));
    } catch (error) {
      if (mine === loadCount.current) setMessage(`Gönderim logları okunamadı: ${errorText(error)}`);
    } finally {
      if (mine === loadCount.current) setLoading(false);
    }
  }, []);

  useEffect(() => {
    void load(marketplaceId);
  }, [marketplaceId, load]);

  const recheck = async (r: PublishSyncRow) => {
    if (!r.last_publish_batch_id) {
      setMessage('Bu kayıtta tekrar kontrol edilecek Trendyol toplu işlem numarası yok.');
      return;
    }
    setRecheckId(r.id);
    setMessage(`Ürün #${r.product_id} toplu işlem sonucu tekrar kontrol kuyruğuna alınıyor.`);
    try {
      const job = await call('enqueue_marketplace_batch_recheck', {
        productId: r.product_id,
        marketplaceId: r.marketplace_id,
        operation: 'publish_product',
        batchRequestId: r.last_publish_batch_id,
      });
      const done = `Toplu işlem kontrolü kuyruğa alındı. Job #${job.id}.`;
      setMessage(done);
      await links.call.refreshJobs();
      await load(r.marketplace_id, done);
    } catch (error) {
      setMessage(`Toplu işlem kontrolü kuyruğa alınamadı: ${errorText(error)}`);
    } finally {
      setRecheckId((current) => (current === r.id ? null : current));
    }
  };

  const resend = async (r: PublishSyncRow) => {
    if (resending.current) return;
    // A send that may have reached the marketplace goes again only when the user says so.
    if (outcomeUnknown(r) && !window.confirm(unknownResendQuestion(r))) return;
    resending.current = true;
    setResendId(r.id);
    setMessage(`Ürün #${r.product_id} için son hazırlık kontrolü yapılıyor.`);
    try {
      const check = await call('check_product_readiness', {
        request: { product_id: r.product_id, marketplace_id: r.marketplace_id },
      });
      setChecks((current) => new Map(current).set(r.id, check));
      if (check.status !== 'ready') {
        setMessage(notReadyMessage(r.product_id, check.missing_fields));
        return;
      }
      setMessage(`Ürün #${r.product_id} hazır. Trendyol gönderim kuyruğuna alınıyor.`);
      const job = await call('enqueue_publish_product', { productId: r.product_id, marketplaceId: r.marketplace_id });
      const done = `Ürün #${r.product_id} tekrar kuyruğa alındı. Job #${job.id}.`;
      setMessage(done);
      await links.call.refreshJobs();
      await load(r.marketplace_id, done);
    } catch (error) {
      setMessage(`Tekrar kuyruğa alınamadı: ${errorText(error)}`);
    } finally {
      resending.current = false;
      setResendId(null);
    }
  };

  /** Opens the screen that fixes a card's problem. */
  const openFix = (card: IssueCard, r: PublishSyncRow) => {
    if (card.kind === 'recheck') {
      void recheck(r);
      return;
    }
    const fix = logCardFix(card.field, r, sources);
    setMessage(fix.message);
    followFix(fix, links, navigate);
  };

  const openReadinessFix = (text: string, r: PublishSyncRow) => {
    if (isDefaultsIssue(text) && openDefaults) {
      openDefaults();
      setMessage(`${text} için Trendyol Varsayılanları açıldı. Ayarı tamamlayıp ürünü tekrar kuyruğa alın.`);
      return;
    }
    const area = readinessIssueArea(text);
    openFix({ field: area, problem: text, action: readinessFixHint(text), identifier: '', tone: 'failed' }, r);
  };

  return {
    records,
    loading,
    message,
    filter,
    setFilter,
    recheckId,
    resendId,
    checks,
    load,
    recheck,
    resend,
    openFix,
    openReadinessFix,
  };
}
