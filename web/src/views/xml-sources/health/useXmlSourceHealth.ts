// The health report of one XML source: which source it shows, the report or its error.

import { useRef, useState } from 'react';
import { call } from '../../../api/commands';
import { errorText } from '../../../bridge';
import { describeXmlError } from '../xmlErrors';
import type { XmlSourceSummary } from '../../../api/xmlSources';
import type { XmlSourceHealthReport } from '../../../api/xmlSources';

export function useXmlSourceHealth(setFormMessage: (text: string | null) => void) {
  const [healthXmlSource, setHealthXmlSource] = useState<XmlSourceSummary | null>(null);
  const [xmlSourceHealthReport, setReport] = useState<XmlSourceHealthReport | null>(null);
  const [xmlSourceHealthError, setError] = useState<string | null>(null);
  const [isLoadingXmlSourceHealth, setLoading] = useState(false);
  const loading = useRef(false);

  const openXmlSourceHealth = async (source: XmlSourceSummary) => {
    if (loading.current) return;
    loading.current = true;
    setHealthXmlSource(source);
    setReport(null);
    setError(null);
    setLoading(true);
    setFormMessage(null);
    try {
      setReport(
        await call('get_xml_source_health_report', { request: { xml_source_id: source.id } }),
      );
    } catch (error) {
      setError(describeXmlError(errorText(error)));
    } finally {
      loading.current = false;
      setLoading(false);
    }
  };

  const closeXmlSourceHealth = () => {
    if (loading.current) return;
    setHealthXmlSource(null);
    setReport(null);
    setError(null);
  };

  return {
    healthXmlSource,
    xmlSourceHealthReport,
    xmlSourceHealthError,
    isLoadingXmlSourceHealth,
    openXmlSourceHealth,
    closeXmlSourceHealth,
  };
}

export type XmlSourceHealthState = ReturnType<typeof useXmlSourceHealth>;
