// The save of the source wizard's current step: the field template (creating supplier and
// source for a new feed) opens the decision steps; the decision steps go forward one by
// one, and the last one stores every decision and starts the import.

import { call } from '../../../api/commands';
import type { SupplierRow, XmlSourceRow } from '../../../api/xmlSources';
import { errorText } from '../../../bridge';
import { useSingleFlight } from '../../../components/useSingleFlight';
import { draftFromSource, policyRequest } from '../policyDraft';
import { describeXmlError } from '../xmlErrors';
import { sourceNameFromUrl } from './feedUrl';
import { checkDraftMappings, isRowInUse, toMappingRequest } from './fieldTemplate';
import { findExistingSupplier } from './supplierLookup';
import type { WizardParts } from './useWizardSession';

export function useTemplateSave({ session, template, decisions, vat }: WizardParts) {
  const saving = useSingleFlight();
  const { depsRef, message, analysis, analysisSourceId, setAnalysisSourceId, sourceUrl, supplierName, supplierCode } = session;
  const { xmlTemplateStep, setXmlTemplateStep, setProgress } = session;
  const { resetCatalog, prepareXmlCatalog } = decisions;

  const enterCategories = async (sourceId: number, note = '') => {
    setProgress('XML kategori, marka ve seçenekleri analiz ediliyor...');
    resetCatalog();
    setXmlTemplateStep('categories');
    message(`Alan şablonu kaydedildi.${note} Kategori eşleştirme adımı hazırlanıyor.`);
    if (await prepareXmlCatalog(sourceId)) {
      message(`Alan şablonu kaydedildi.${note} Kategori eşleştirme adımını kontrol edin.`);
    }
  };

  /** The supplier of a new source: the listed one with its code or name, else a new one. */
  const supplierForNewSource = async (): Promise<SupplierRow> => {
    const existing = findExistingSupplier(depsRef.current.suppliers, supplierName, supplierCode);
    if (existing) return existing;
    const code = supplierCode.trim();
    return call('create_supplier', { request: { name: supplierName, code: code === '' ? null : code, website: null } });
  };

  const saveFieldTemplate = async () => {
    if (!analysis?.suggested_product_node_path) {
      message('Ürün node tespit edilmeden şablon kaydedilemez.', 'danger');
      return;
    }
    if ((template.xmlSimulation?.products.length ?? 0) === 0 && analysis.sample_fields.length === 0) {
      message('Önce XML analizinden en az bir ürün örneği görün.', 'danger');
      return;
    }
    const { draftMappings } = template;
    const refusal = checkDraftMappings(draftMappings);
    if (refusal) {
      message(refusal, 'danger');
      return;
    }
    const exclude = vat.pricesExcludeVat;
    if (exclude === null) {
      message('Fiyatların KDV durumunu seçin: KDV dahil mi, hariç mi?', 'danger');
      return;
    }
    message(null);
    const mappings = draftMappings.filter((row) => isRowInUse(row) && row.confirmed).map(toMappingRequest);
    let sourceId = analysisSourceId;
    let note = '';
    let created: XmlSourceRow | undefined;
    if (sourceId === null) {
      setProgress('Tedarikçi kaydı hazırlanıyor...');
      const supplier = await supplierForNewSource();
      setProgress('XML kaynağı oluşturuluyor...');
      created = await call('create_xml_source', {
        request: {
          supplier_id: supplier.id,
          name: sourceNameFromUrl(sourceUrl),
          source_type: 'url',
          source_url: sourceUrl,
          file_path: null,
          product_node_path: analysis.suggested_product_node_path,
          variant_mode: analysis.suggested_variant_mode,
          group_code_field: null,
        },
      });
      sourceId = created.id;
    }
    // The basis the seller saw on this step is the source's: the import adds VAT only on it.
    const source = created ?? (await call('list_xml_sources', {})).find((entry) => entry.id === sourceId);
    if (source && (source.prices_exclude_vat === 1) !== exclude) {
      await call('update_xml_source_missing_policy', {
        request: policyRequest(sourceId, { ...draftFromSource(source), prices_exclude_vat: exclude }),
      });
    }
    if (exclude) {
      note = ' Kaynak "fiyatlar KDV hariç" olarak ayarlandı: içe aktarımda varyantın KDV oranı eklenir (politika ayarlarından değiştirilebilir).';
    }
    setProgress('Alan eşleştirmeleri veritabanına yazılıyor...');
    const stored = await call('save_field_mappings', { request: { xml_source_id: sourceId, mappings } });
    template.setSavedMappings(stored);
    setAnalysisSourceId(sourceId);
    void depsRef.current.refreshXmlSources();
    await enterCategories(sourceId, note);
  };

  const finishCatalogSteps = async (sourceId: number) => {
    setProgress('Kategori, marka ve seçenek eşleştirmeleri kaydediliyor...');
    const summary = await decisions.saveCatalogDecisions(sourceId, decisions.catalog);
    session.setIsXmlTemplateModalOpen(false);
    void depsRef.current.refreshXmlSources();
    const { startImport } = depsRef.current;
    if (startImport) {
      message(`${summary} Ürün aktarımı başlatılıyor.`);
      startImport(sourceId, 'Şablonu tamamlanan XML kaynağı');
    } else {
      message(summary);
    }
  };

  const handleSaveXmlTemplate = () =>
    saving.run(async () => {
      try {
        if (xmlTemplateStep === 'fields') {
          await saveFieldTemplate();
        } else if (!decisions.catalog.preparation || analysisSourceId === null) {
          // The decision steps do not show the rows: the stored template stays as it is,
          // and only the preparation that failed is run again.
          if (analysisSourceId === null) await saveFieldTemplate();
          else await prepareXmlCatalog(analysisSourceId);
        } else if (xmlTemplateStep === 'categories') {
          setXmlTemplateStep('brands');
          message('Kategori eşleştirme onaylandı. Marka eşleştirme adımını kontrol edin.');
        } else if (xmlTemplateStep === 'brands') {
          setXmlTemplateStep('options');
          message('Marka eşleştirme onaylandı. Seçenek eşleştirme adımını kontrol edin.');
        } else {
          await finishCatalogSteps(analysisSourceId);
        }
      } catch (error) {
        message(describeXmlError(errorText(error)), 'danger');
      } finally {
        setProgress(null);
      }
    });

  return { isSaving: saving.running, handleSaveXmlTemplate };
}
