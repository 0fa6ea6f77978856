// The export state that lives in its store for the life of the window, and the one handler
// that runs an export of either format. A second start while one runs is ignored.

import { useCallback, useState } from 'react';
import { call } from '../../api/commands';
import type { ExportProfile, ProductExportResult } from '../../api/exports';
import { errorText } from '../../bridge';
import { useSingleFlight } from '../../components/useSingleFlight';
import { exportCommand, exportDoneMessage, exportFilterText, exportRequest, type ExportFormat } from './exports';

export interface ExportsState {
  exportFormat: ExportFormat;
  exportProfile: ExportProfile;
  isExportingProducts: boolean;
  exportResult: ProductExportResult | null;
  /** The filter the last export used, in words. */
  exportResultFilter: string;
  exportMessage: string | null;
  exportMessageIsError: boolean;
  setExportFormat: (format: ExportFormat) => void;
  setExportProfile: (profile: ExportProfile) => void;
  handleExportProductsCsv: () => Promise<void>;
}

export function useExports(productSearch: string, productStatus: string): ExportsState {
  const [exportFormat, setFormat] = useState<ExportFormat>('csv');
  const [exportProfile, setExportProfile] = useState<ExportProfile>('standard');
  const [exportResult, setExportResult] = useState<ProductExportResult | null>(null);
  const [exportResultFilter, setExportResultFilter] = useState('');
  const [exportMessage, setExportMessage] = useState<string | null>(null);
  const [exportMessageIsError, setExportMessageIsError] = useState(false);
  const { run, running } = useSingleFlight();

  const setExportFormat = useCallback((format: ExportFormat) => {
    setFormat(format);
    if (format === 'xlsx') setExportProfile('standard');
  }, []);

  const handleExportProductsCsv = useCallback(async () => {
    await run(async () => {
      setExportMessage(null);
      setExportResult(null);
      try {
        const result = await call(exportCommand(exportFormat), {
          request: exportRequest(exportProfile, productSearch, productStatus),
        });
        setExportResult(result);
        setExportResultFilter(exportFilterText(productSearch, productStatus));
        setExportMessageIsError(false);
        setExportMessage(exportDoneMessage(result, exportFormat));
      } catch (error) {
        setExportMessageIsError(true);
        setExportMessage(errorText(error));
      }
    });
  }, [run, exportFormat, exportProfile, productSearch, productStatus]);

  return {
    exportFormat,
    exportProfile,
    isExportingProducts: running,
    exportResult,
    exportResultFilter,
    exportMessage,
    exportMessageIsError,
    setExportFormat,
    setExportProfile,
    handleExportProductsCsv,
  };
}
