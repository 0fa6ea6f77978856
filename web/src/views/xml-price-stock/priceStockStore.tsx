// The price/stock report's store: the changes, the filters, the ticks and the message line
// outlive the report. It answers a source card's "Değişimleri Gör", the dashboard's focus,
// a profile change, and the job panel's reload and retry message.

import { createContext, useContext, type ReactNode, type ComponentProps } from 'react';
import { useJobsStore } from '../../components/jobs/JobsStore';
import { useLinks, useSourceList, useViewPlace } from '../../frame/links';
import { usePriceStockReport, type PriceStockReportState } from './usePriceStockReport';
import type { XmlPriceStockReport as XmlPriceStockReportView } from './XmlPriceStockReport';
import { lazyView } from '../../components/lazyView';


const XmlPriceStockReport = lazyView<ComponentProps<typeof XmlPriceStockReportView>>(() => import('./XmlPriceStockReport'), 'XmlPriceStockReport');
const PriceStockContext = createContext<PriceStockReportState | null>(null);

export function PriceStockStore({ children }: { children: ReactNode }) {
  const report = usePriceStockReport();
  const { activeView } = useViewPlace();
  useLinks().provide({
    refreshChanges: report.refreshChanges,
    setReportMessage: (text, tone) => report.setMessage({ text, tone }),
    filterChangesToSource: report.showSourceChanges,
    focusPriceStockReport: report.focusFromDashboard,
    resetPriceStockForProfile: report.resetForProfile,
    isPriceStockReportShown: () => activeView === 'xml-price-stock',
  });
  return <PriceStockContext.Provider value={report}>{children}</PriceStockContext.Provider>;
}

export function PriceStockReportRoute() {
  const report = useContext(PriceStockContext);
  const sources = useSourceList();
  const jobs = useJobsStore();
  if (!report) throw new Error('Fiyat/stok raporu kurulmadı.');
  return <XmlPriceStockReport report={report} sources={sources} retry={jobs} />;
}
