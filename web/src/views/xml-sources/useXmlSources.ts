// The XML sources held by its store: the source and supplier lists, the view's message
// line, the import run with its modal and result, the policy form and the two deletions.
// The source wizard joins through `wizardLink` (the catalogue pre-check of an import
// opens its decision steps) and shares the message line through `setFormMessage`.

import { useCallback, useEffect, useRef, useState } from 'react';
import { call } from '../../api/commands';
import { errorText } from '../../bridge';
import { firstUndecidedStep, importResultMessage } from './sourceState';
import { sourceActionError, type SourceActionError } from './xmlErrors';
import type { SourceActionLink } from './sourceActionLink';
import type { FormMessage, XmlSourcesOptions, XmlWizardLink } from './xmlSourcesTypes';
import { useSourceDeletion } from './useSourceDeletion';
import { useSourcePolicy } from './useSourcePolicy';
import type { SupplierRow, XmlImportResult, XmlSourceRow } from '../../api/xmlSources';
import { RUNNING_IMPORT_POLL_MS } from './runningImports';

const CATALOG_PRECHECK_MESSAGE =
  'XML içinde şablonda onaylanmamış yeni kategori, marka veya seçenek bulundu. Önce eşleştirmeleri onaylayın; ardından ürün aktarımı otomatik devam edecek.';

/** The source and supplier lists. */
function useSourceRows() {
  const [xmlSources, setXmlSources] = useState<XmlSourceRow[]>([]);
  const [suppliers, setSuppliers] = useState<SupplierRow[]>([]);

  const refreshXmlSources = useCallback(async () => {
    try {
      const [supplierRows, sourceRows] = await Promise.all([
        call('list_suppliers', {}),
        call('list_xml_sources', {}),
      ]);
      setSuppliers(supplierRows);
      setXmlSources(sourceRows);
    } catch {
      setSuppliers([]);
      setXmlSources([]);
    }
  }, []);

  // The import reads the source row of the moment it starts, not of its own render.
  const xmlSourcesRef = useRef(xmlSources);
  xmlSourcesRef.current = xmlSources;

  return { xmlSources, setXmlSources, suppliers, refreshXmlSources, xmlSourcesRef };
}

/** A run this page did not start (begun before the page was loaded again) is read again
 *  until it ends, so its progress shows. */
function useRunningElsewhere(
  xmlSources: XmlSourceRow[],
  isImportingSourceId: number | null,
  refreshXmlSources: () => Promise<void>,
) {
  const runningElsewhere = isImportingSourceId === null && xmlSources.some((s) => s.last_import_status === 'running');
  useEffect(() => {
    if (!runningElsewhere) return undefined;
    const timer = window.setInterval(() => void refreshXmlSources(), RUNNING_IMPORT_POLL_MS);
    return () => window.clearInterval(timer);
  }, [runningElsewhere, refreshXmlSources]);
}

/** What the import run and the check queue use of the view's state. */
interface SourceRunLink {
  xmlSourcesRef: { current: XmlSourceRow[] };
  optionsRef: { current: XmlSourcesOptions };
  wizardLink: { current: XmlWizardLink | null };
  setFormMessage: (text: string | null, tone?: FormMessage['tone']) => void;
  fail: (error: unknown) => void;
  failOnSource: (sourceId: number, error: unknown) => void;
  setSourceError: (error: SourceActionError | null) => void;
  refreshXmlSources: () => Promise<void>;
  refreshProducts: () => Promise<void>;
}

/** The import run of one source with its catalogue pre-check, its modal and its result. */
function useSourceImport(run: SourceRunLink) {
  const { xmlSourcesRef, wizardLink, setFormMessage, fail, failOnSource, setSourceError } = run;
  const { refreshXmlSources, refreshProducts } = run;
  const [isPreparingXmlCatalog, setIsPreparingXmlCatalog] = useState(false);
  const [isImportingSourceId, setIsImportingSourceId] = useState<number | null>(null);
  const importing = useRef(new Set<number>());
  const [isImportModalOpen, setIsImportModalOpen] = useState(false);
  const [importModalSourceName, setImportModalSourceName] = useState<string | null>(null);
  const [importProgressMessage, setImportProgressMessage] = useState<string | null>(null);
  const [importResult, setImportResult] = useState<XmlImportResult | null>(null);

  /** Imports one source; the catalogue pre-check runs first unless `skipPrecheck`. */
  const importXmlSource = async (sourceId: number, fallbackTitle?: string | null, skipPrecheck = false) => {
    if (importing.current.has(sourceId)) return;
    importing.current.add(sourceId);
    setSourceError(null);
    try {
      const source = xmlSourcesRef.current.find((row) => row.id === sourceId) ?? null;
      if (!skipPrecheck) {
        setFormMessage(null);
        setIsPreparingXmlCatalog(true);
        try {
          const analysis = await call('analyze_xml_catalog_matches', {
            request: { xml_source_id: sourceId },
          });
          const step = firstUndecidedStep(analysis);
          if (step !== null) {
            if (source && wizardLink.current) await wizardLink.current.openCatalogPreparation(source, analysis, step);
            setFormMessage(CATALOG_PRECHECK_MESSAGE);
            return;
          }
        } catch (error) {
          failOnSource(sourceId, error);
          return;
        } finally {
          setIsPreparingXmlCatalog(false);
        }
      }

      setIsImportingSourceId(sourceId);
      setImportModalSourceName(source?.name || fallbackTitle || `XML kaynak #${sourceId}`);
      setIsImportModalOpen(true);
      setFormMessage(null);
      setImportResult(null);
      setImportProgressMessage('Ürünler normalize ediliyor, kategori/marka/seçenek eşleşmeleri uygulanıyor...');
      try {
        const result = await call('import_xml_source', { sourceId });
        setImportProgressMessage('Aktarım sonucu hazırlanıyor...');
        setImportResult(result);
        void refreshProducts();
        void refreshXmlSources();
        const message = importResultMessage(result);
        setFormMessage(message.text, message.tone);
      } catch (error) {
        setImportResult(null);
        fail(error);
        failOnSource(sourceId, error);
      } finally {
        setIsImportingSourceId(null);
        setImportProgressMessage(null);
      }
    } finally {
      importing.current.delete(sourceId);
    }
  };
  const handleImportXmlSource = (sourceId: number) => importXmlSource(sourceId);


  return {
    isPreparingXmlCatalog,
    isImportingSourceId,
    isImportModalOpen,
    setIsImportModalOpen,
    importModalSourceName,
    importProgressMessage,
    importResult,
    importXmlSource,
    handleImportXmlSource,
  };
}

/** Queueing a price/stock check: an import job of the source. */
function usePriceStockCheckQueue(run: SourceRunLink) {
  const { xmlSourcesRef, optionsRef, setFormMessage, failOnSource, setSourceError, refreshXmlSources } = run;
  const [isEnqueueingXmlCheckSourceId, setIsEnqueueingXmlCheckSourceId] = useState<number | null>(null);
  const enqueueingCheck = useRef(new Set<number>());
  const handleEnqueueXmlPriceStockCheck = async (sourceId: number) => {
    if (enqueueingCheck.current.has(sourceId)) return;
    enqueueingCheck.current.add(sourceId);
    setIsEnqueueingXmlCheckSourceId(sourceId);
    setFormMessage(null);
    setSourceError(null);
    optionsRef.current.clearJobMessage?.();
    try {
      const job = await call('enqueue_import_xml_source', { sourceId });
      const name = xmlSourcesRef.current.find((row) => row.id === sourceId)?.name || `XML kaynak #${sourceId}`;
      setFormMessage(`${name} fiyat/stok kontrolü kuyruğa alındı. Job #${job.id}`);
      void optionsRef.current.refreshJobs?.();
      void refreshXmlSources();
    } catch (error) {
      failOnSource(sourceId, error);
    } finally {
      enqueueingCheck.current.delete(sourceId);
      setIsEnqueueingXmlCheckSourceId((id) => (id === sourceId ? null : id));
    }
  };

  return { isEnqueueingXmlCheckSourceId, handleEnqueueXmlPriceStockCheck };
}

export function useXmlSources(options: XmlSourcesOptions = {}) {
  const optionsRef = useRef(options);
  optionsRef.current = options;
  const wizardLink = useRef<XmlWizardLink | null>(null);

  const [formMessage, setFormMessageState] = useState<FormMessage | null>(null);
  const setFormMessage = useCallback(
    (text: string | null, tone: FormMessage['tone'] = 'success', place?: FormMessage['place']) =>
      setFormMessageState(text === null ? null : place ? { text, tone, place } : { text, tone }),
    [],
  );
  const fail = (error: unknown) => setFormMessage(errorText(error), 'danger');
  // The last failed import or check of a source, shown on its card beside the button.
  const [sourceError, setSourceError] = useState<SourceActionError | null>(null);
  const failOnSource = (sourceId: number, error: unknown) => setSourceError(sourceActionError(sourceId, errorText(error)));

  const { xmlSources, setXmlSources, suppliers, refreshXmlSources, xmlSourcesRef } = useSourceRows();
  const refreshProducts = () => optionsRef.current.refreshProducts?.() ?? Promise.resolve();

  const run: SourceRunLink = {
    xmlSourcesRef,
    optionsRef,
    wizardLink,
    setFormMessage,
    fail,
    failOnSource,
    setSourceError,
    refreshXmlSources,
    refreshProducts,
  };
  const sourceImport = useSourceImport(run);
  useRunningElsewhere(xmlSources, sourceImport.isImportingSourceId, refreshXmlSources);
  const checkQueue = usePriceStockCheckQueue(run);

  const link: SourceActionLink = { setFormMessage, fail, setXmlSources, refreshXmlSources, refreshProducts, optionsRef, wizardLink };
  const policy = useSourcePolicy(link);
  const deletion = useSourceDeletion(link);

  return {
    ...policy,
    ...deletion,
    xmlSources,
    suppliers,
    refreshXmlSources,
    formMessage,
    setFormMessage,
    sourceError,
    clearSourceError: () => setSourceError(null),
    wizardLink,
    ...sourceImport,
    ...checkQueue,
  };
}

export type XmlSourcesState = ReturnType<typeof useXmlSources>;
