// The price/stock change report held by its store: the loaded changes and their three
// filters, the selection for queueing, the queueing result and the cached send histories.

import { useCallback, useEffect, useRef, useState } from 'react';
import { call } from '../../api/commands';
import { errorText } from '../../bridge';
import { useSingleFlight } from '../../components/useSingleFlight';
import type { FocusRequest } from '../../frame/navigation';
import { changesRequest, enqueueMessage, keptSelection, toggledAllSelection, toggledSelection } from './priceStock';
import type {
  ChangeStatusFilter,
  ChangeTypeFilter,
  EnqueueScope,
  EnqueueXmlPriceStockChangesResult,
  PriceStockChangeHistoryRow,
  XmlPriceStockChangeCounts,
  XmlPriceStockChangeRow,
} from '../../api/priceStock';

export interface ReportMessage {
  text: string;
  tone: 'success' | 'danger';
}

/** The three filters of the list and what sets them: a source card, the dashboard and the band. */
function useReportFilters() {
  const [sourceFilter, setSourceFilter] = useState('');
  const [statusFilter, setStatusFilter] = useState<ChangeStatusFilter>('pending');
  const [typeFilter, setTypeFilter] = useState<ChangeTypeFilter>('all');
  // The dashboard's last request for this view; it stands until the next one replaces it.
  const [dashboardFocus, setDashboardFocus] = useState<FocusRequest | null>(null);

  const setFilters = (source: string, status: ChangeStatusFilter, type: ChangeTypeFilter) => {
    setSourceFilter(source);
    setStatusFilter(status);
    setTypeFilter(type);
  };

  /** A source card's "Değişimleri Gör": all changes of that source. */
  const showSourceChanges = (sourceId: number) => setFilters(String(sourceId), 'all', 'all');

  /** A dashboard request: its filters, and the request kept for the band. */
  const focusFromDashboard = (
    request: FocusRequest,
    filters: { sourceFilter: string; statusFilter: ChangeStatusFilter; typeFilter: ChangeTypeFilter },
  ) => {
    setFilters(filters.sourceFilter, filters.statusFilter, filters.typeFilter);
    setDashboardFocus(request);
  };

  /** The band's "Tüm değişimleri göster": every change; the request stands. */
  const showAllChanges = () => setFilters('', 'all', 'all');

  return {
    sourceFilter,
    setSourceFilter,
    statusFilter,
    setStatusFilter,
    typeFilter,
    setTypeFilter,
    showSourceChanges,
    dashboardFocus,
    focusFromDashboard,
    showAllChanges,
  };
}

/** The send history of one change, opened under its row and kept once read. */
function useChangeHistories(setMessage: (message: ReportMessage | null) => void) {
  const [historyByChange, setHistoryByChange] = useState<Record<number, PriceStockChangeHistoryRow[]>>({});
  const [expandedHistoryId, setExpandedHistoryId] = useState<number | null>(null);
  const [loadingHistoryId, setLoadingHistoryId] = useState<number | null>(null);

  const toggleHistory = async (changeId: number) => {
    if (expandedHistoryId === changeId) {
      setExpandedHistoryId(null);
      return;
    }
    setExpandedHistoryId(changeId);
    if (historyByChange[changeId]) return;
    setLoadingHistoryId(changeId);
    try {
      const rows = await call('list_xml_price_stock_change_history', { changeId });
      setHistoryByChange((cache) => ({ ...cache, [changeId]: rows }));
    } catch (error) {
      setMessage({ text: errorText(error), tone: 'danger' });
    } finally {
      setLoadingHistoryId((id) => (id === changeId ? null : id));
    }
  };

  const resetHistories = () => {
    setHistoryByChange({});
    setExpandedHistoryId(null);
    setLoadingHistoryId(null);
  };

  return { historyByChange, expandedHistoryId, loadingHistoryId, toggleHistory, resetHistories };
}

export function usePriceStockReport() {
  const filters = useReportFilters();
  const { sourceFilter, statusFilter, typeFilter } = filters;
  const [changes, setChanges] = useState<XmlPriceStockChangeRow[]>([]);
  // The totals of each status under the source and type filters; null until read.
  const [counts, setCounts] = useState<XmlPriceStockChangeCounts | null>(null);
  const [selectedChangeIds, setSelectedChangeIds] = useState<number[]>([]);
  const [message, setMessage] = useState<ReportMessage | null>(null);
  const [enqueueResult, setEnqueueResult] = useState<EnqueueXmlPriceStockChangesResult | null>(null);
  const [isLoading, setIsLoading] = useState(false);
  const enqueueing = useSingleFlight();
  const histories = useChangeHistories(setMessage);

  const refreshChanges = useCallback(async () => {
    setIsLoading(true);
    const request = changesRequest(sourceFilter, statusFilter, typeFilter);
    try {
      const [rows, totals] = await Promise.all([
        call('list_xml_price_stock_changes', { request }),
        call('count_xml_price_stock_changes', { request }),
      ]);
      setChanges(rows);
      setCounts(totals);
      setSelectedChangeIds((ids) => keptSelection(ids, rows));
    } catch (error) {
      setChanges([]);
      setCounts(null);
      setMessage({ text: errorText(error), tone: 'danger' });
    } finally {
      setIsLoading(false);
    }
  }, [sourceFilter, statusFilter, typeFilter]);

  // A filter change loads the list again; the first filters are loaded by the frame.
  const shownFilters = useRef({ sourceFilter, statusFilter, typeFilter });
  useEffect(() => {
    const last = shownFilters.current;
    if (last.sourceFilter === sourceFilter && last.statusFilter === statusFilter && last.typeFilter === typeFilter) return;
    shownFilters.current = { sourceFilter, statusFilter, typeFilter };
    void refreshChanges();
  }, [refreshChanges, sourceFilter, statusFilter, typeFilter]);

  const toggleChange = (id: number) =>
    setSelectedChangeIds((ids) => toggledSelection(ids, id));

  const toggleAllChanges = () => setSelectedChangeIds(toggledAllSelection(selectedChangeIds, changes));

  const handleEnqueueXmlPriceStockChanges = (scope: EnqueueScope) => {
    if (selectedChangeIds.length === 0) return Promise.resolve();
    const ids = selectedChangeIds;
    return enqueueing.run(async () => {
      setMessage(null);
      setEnqueueResult(null);
      try {
        const result = await call('enqueue_xml_price_stock_changes', {
          request: { change_ids: ids, scope },
        });
        setMessage({ text: enqueueMessage(result), tone: 'success' });
        setEnqueueResult(result);
        setSelectedChangeIds([]);
        await refreshChanges();
      } catch (error) {
        setMessage({ text: errorText(error), tone: 'danger' });
        setEnqueueResult(null);
      }
    });
  };

  /** Another profile: nothing cached or ticked for the previous one survives. */
  const resetForProfile = () => {
    histories.resetHistories();
    setSelectedChangeIds([]);
  };

  return {
    changes,
    counts,
    ...filters,
    selectedChangeIds,
    toggleChange,
    toggleAllChanges,
    message,
    setMessage,
    enqueueResult,
    isLoading,
    isEnqueueing: enqueueing.running,
    handleEnqueueXmlPriceStockChanges,
    historyByChange: histories.historyByChange,
    expandedHistoryId: histories.expandedHistoryId,
    loadingHistoryId: histories.loadingHistoryId,
    toggleHistory: histories.toggleHistory,
    refreshChanges,
    resetForProfile,
  };
}

export type PriceStockReportState = ReturnType<typeof usePriceStockReport>;
