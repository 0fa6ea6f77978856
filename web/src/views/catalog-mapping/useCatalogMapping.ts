// The catalogue mapping data held by its store: the marketplaces and the product pool's
// categories and brands, the chosen marketplace's mappings and catalogue cache, the four
// mapping forms, the catalogue sync and its progress.

import { useCallback, useEffect, useRef, useState } from 'react';
import type {
  AttributeMappingRow,
  AttributeValueMappingRow,
  BrandMappingRow,
  CategoryMappingRow,
  MarketplaceAttributeValueRow,
  MarketplaceBrandRow,
  MarketplaceCategoryAttributeRow,
  MarketplaceRow,
  SourceBrandCount,
  SourceCategoryCount,
} from '../../api/catalogMappings';
import { call } from '../../api/commands';
import type { MarketplaceCategoryRow } from '../../api/marketplaceAccounts';
import { errorText } from '../../bridge';
import { nextFocusToken } from '../../frame/navigation';
import {
  attributeCategory,
  chosenMarketplaceId,
  decodeAttributeValue,
  encodeAttributeValue,
  focusedSourceForm,
  type CatalogFocusTarget,
} from './catalogMapping';
import { useCatalogSync } from './useCatalogSync';
import { useNewerWrites } from './useNewerWrites';
import { useTypedSearch } from './useTypedSearch';

export interface MappingMessage {
  text: string;
  tone: 'success' | 'danger';
}

export interface MarketplaceData {
  categoryMappings: CategoryMappingRow[];
  brandMappings: BrandMappingRow[];
  marketplaceCategories: MarketplaceCategoryRow[];
  marketplaceBrands: MarketplaceBrandRow[];
  attributes: MarketplaceCategoryAttributeRow[];
  attributeMappings: AttributeMappingRow[];
  attributeValues: MarketplaceAttributeValueRow[];
  valueMappings: AttributeValueMappingRow[];
}

const EMPTY_DATA: MarketplaceData = {
  categoryMappings: [],
  brandMappings: [],
  marketplaceCategories: [],
  marketplaceBrands: [],
  attributes: [],
  attributeMappings: [],
  attributeValues: [],
  valueMappings: [],
};

const firstValue = (values: readonly MarketplaceAttributeValueRow[]) => (values[0] ? encodeAttributeValue(values[0]) : '');

export function useCatalogMapping() {
  const [marketplaces, setMarketplaces] = useState<MarketplaceRow[]>([]);
  const [sourceCategories, setSourceCategories] = useState<SourceCategoryCount[]>([]);
  const [sourceBrands, setSourceBrands] = useState<SourceBrandCount[]>([]);
  const [data, setData] = useState<MarketplaceData>(EMPTY_DATA);
  const [selectedMarketplaceId, setSelectedMarketplaceId] = useState('');
  const [categorySourceValue, setCategorySourceValue] = useState('');
  const [categoryTargetValue, setCategoryTargetValue] = useState('');
  const [brandSourceValue, setBrandSourceValue] = useState('');
  const [brandTargetValue, setBrandTargetValue] = useState('');
  const [attributeCategoryValue, setAttributeCategoryValue] = useState('');
  const [attributeSourceField, setAttributeSourceField] = useState('option_1_value');
  const [attributeTargetValue, setAttributeTargetValue] = useState('');
  const [attributeSourceValue, setAttributeSourceValue] = useState('');
  const [attributeMarketplaceValue, setAttributeMarketplaceValue] = useState('');
  const [catalogMessage, setCatalogMessage] = useState<MappingMessage | null>(null);
  const [catalogFocusTarget, setCatalogFocusTarget] = useState<CatalogFocusTarget | null>(null);
  const [reloadTick, setReloadTick] = useState(0);

  // The loads read the choices of the moment; only the latest load of a list is kept.
  const choices = useRef({ attributeTargetValue });
  choices.current = { attributeTargetValue };
  const dataLoad = useRef(0);
  const valueLoad = useRef(0);
  const { writeSeq, storeSaved, keepNewerWrites } = useNewerWrites(setData);

  const refreshCatalogMappings = useCallback(async () => {
    try {
      const [markets, categories, brands] = await Promise.all([
        call('list_marketplaces', {}),
        call('list_source_categories', {}),
        call('list_source_brands', {}),
      ]);
      setMarketplaces(markets);
      setSourceCategories(categories);
      setSourceBrands(brands);
      setSelectedMarketplaceId((id) => id || (markets[0] ? String(markets[0].id) : ''));
      setCategorySourceValue((value) => value || categories[0]?.category_path || '');
      setBrandSourceValue((value) => value || brands[0]?.brand || '');
    } catch {
      setMarketplaces([]);
      setSourceCategories([]);
      setSourceBrands([]);
    }
  }, []);

  const reloadMarketplaceData = useCallback(() => setReloadTick((tick) => tick + 1), []);

  const marketplaceId = chosenMarketplaceId(selectedMarketplaceId, marketplaces);
  const { isSyncingCatalog, syncProgress, handleSyncMarketplaceCatalog } = useCatalogSync(
    marketplaceId,
    setCatalogMessage,
    reloadMarketplaceData,
  );

  // The typed targets search the whole cache, beyond the first 500 entries the lists hold.
  const searchBrands = useCallback(
    (id: number, query: string) => call('list_marketplace_brands', { marketplaceId: id, query }),
    [],
  );
  const searchCategories = useCallback(
    (id: number, query: string) => call('list_marketplace_categories', { marketplaceId: id, query }),
    [],
  );
  const brandSuggestions = useTypedSearch(marketplaceId, brandTargetValue, searchBrands) ?? data.marketplaceBrands;
  const categorySuggestions =
    useTypedSearch(marketplaceId, categoryTargetValue, searchCategories) ?? data.marketplaceCategories;

  // The chosen marketplace's lists, whenever the marketplace, the attribute category or the
  // category form's target changes, and after a sync.
  useEffect(() => {
    const load = ++dataLoad.current;
    const valueStamp = ++valueLoad.current;
    const startedAt = writeSeq.current;
    const current = () => load === dataLoad.current;
    if (marketplaceId === null) {
      setData(EMPTY_DATA);
      return;
    }
    void (async () => {
      try {
        const args = { marketplaceId };
        const [categoryMappings, brandMappings, marketplaceCategories, marketplaceBrands] = await Promise.all([
          call('list_category_mappings', args),
          call('list_brand_mappings', args),
          call('list_marketplace_categories', args),
          call('list_marketplace_brands', args),
        ]);
        const category = attributeCategory(attributeCategoryValue, categoryTargetValue, marketplaceCategories);
        let next: MarketplaceData = { ...EMPTY_DATA, categoryMappings, brandMappings, marketplaceCategories, marketplaceBrands };
        let attribute = '';
        let value = '';
        if (category !== '') {
          const forCategory = { marketplaceId, marketplaceCategoryId: category };
          const [attributes, attributeMappings] = await Promise.all([
            call('list_marketplace_category_attributes', forCategory),
            call('list_attribute_mappings', forCategory),
          ]);
          attribute = choices.current.attributeTargetValue || attributes[0]?.marketplace_attribute_id || '';
          next = { ...next, attributes, attributeMappings };
          if (attribute !== '') {
            const [attributeValues, valueMappings] = await Promise.all([
              call('list_marketplace_attribute_values', { marketplaceId, marketplaceAttributeId: attribute }),
              call('list_attribute_value_mappings', { ...forCategory, marketplaceAttributeId: attribute }),
            ]);
            next = { ...next, attributeValues, valueMappings };
            value = firstValue(attributeValues);
          }
        }
        if (!current()) return;
        setAttributeCategoryValue(category);
        // An attribute chosen meanwhile keeps its own values.
        if (valueLoad.current !== valueStamp) {
          setData((d) =>
            keepNewerWrites({ ...next, attributeValues: d.attributeValues, valueMappings: d.valueMappings }, startedAt, d),
          );
          return;
        }
        setData((d) => keepNewerWrites(next, startedAt, d));
        setAttributeTargetValue(attribute);
        setAttributeMarketplaceValue(value);
      } catch {
        if (!current()) return;
        setData(EMPTY_DATA);
        setAttributeMarketplaceValue('');
      }
    })();
  }, [marketplaceId, attributeCategoryValue, categoryTargetValue, reloadTick, keepNewerWrites, writeSeq]);

  /** Another attribute category: its attributes load with the first one chosen. */
  const handleAttributeCategoryChange = (value: string) => {
    setAttributeTargetValue('');
    choices.current.attributeTargetValue = '';
    setAttributeCategoryValue(value);
  };

  /** Another attribute: its values and value mappings load. */
  const handleAttributeTargetChange = async (value: string) => {
    setAttributeTargetValue(value);
    choices.current.attributeTargetValue = value;
    const load = ++valueLoad.current;
    const startedAt = writeSeq.current;
    const clear = () => setData((d) => ({ ...d, attributeValues: [], valueMappings: [] }));
    if (marketplaceId === null || value === '') {
      clear();
      return;
    }
    try {
      const [attributeValues, valueMappings] = await Promise.all([
        call('list_marketplace_attribute_values', { marketplaceId, marketplaceAttributeId: value }),
        call('list_attribute_value_mappings', {
          marketplaceId,
          marketplaceCategoryId: attributeCategoryValue,
          marketplaceAttributeId: value,
        }),
      ]);
      if (load !== valueLoad.current) return;
      setData((d) => keepNewerWrites({ ...d, attributeValues, valueMappings }, startedAt, d));
      setAttributeMarketplaceValue(firstValue(attributeValues));
    } catch {
      if (load === valueLoad.current) clear();
    }
  };

  // Runs one save: clears the message, needs a marketplace, shows the outcome.
  const save = async (action: (marketplaceId: number) => Promise<string | null>) => {
    setCatalogMessage(null);
    if (marketplaceId === null) {
      setCatalogMessage({ text: 'Önce pazaryeri seçin.', tone: 'danger' });
      return;
    }
    try {
      const text = await action(marketplaceId);
      if (text) setCatalogMessage({ text, tone: 'success' });
    } catch (error) {
      setCatalogMessage({ text: errorText(error), tone: 'danger' });
    }
  };

  const handleSaveCategoryMapping = () =>
    save(async (id) => {
      const request = { marketplace_id: id, source_category_path: categorySourceValue, marketplace_category_id: categoryTargetValue };
      const categoryMappings = await call('save_category_mapping', { request });
      storeSaved('categoryMappings', categoryMappings);
      setCategoryTargetValue('');
      return 'Kategori eşleştirmesi kaydedildi.';
    });

  const handleSaveBrandMapping = () =>
    save(async (id) => {
      const request = { marketplace_id: id, source_brand: brandSourceValue, marketplace_brand_id: brandTargetValue };
      const brandMappings = await call('save_brand_mapping', { request });
      storeSaved('brandMappings', brandMappings);
      setBrandTargetValue('');
      return 'Marka eşleştirmesi kaydedildi.';
    });

  const handleSaveAttributeMapping = () =>
    save(async (id) => {
      const request = {
        marketplace_id: id,
        marketplace_category_id: attributeCategoryValue,
        source_field: attributeSourceField,
        marketplace_attribute_id: attributeTargetValue,
      };
      const attributeMappings = await call('save_attribute_mapping', { request });
      storeSaved('attributeMappings', attributeMappings);
      return 'Attribute eşleştirmesi kaydedildi.';
    });

  const handleSaveAttributeValueMapping = () =>
    save(async (id) => {
      const chosen = decodeAttributeValue(attributeMarketplaceValue);
      if (chosen.name === '') {
        setCatalogMessage({ text: 'Önce pazaryeri attribute value seçin.', tone: 'danger' });
        return null;
      }
      const request = {
        marketplace_id: id,
        marketplace_category_id: attributeCategoryValue,
        marketplace_attribute_id: attributeTargetValue,
        source_value: attributeSourceValue,
        marketplace_value_id: chosen.id,
        marketplace_value_name: chosen.name,
      };
      const valueMappings = await call('save_attribute_value_mapping', { request });
      storeSaved('valueMappings', valueMappings);
      setAttributeSourceValue('');
      return 'Attribute value eşleştirmesi kaydedildi.';
    });

  const focusCatalogMapping = useCallback((kind: CatalogFocusTarget['kind'], sourceValue: string) => {
    const form = focusedSourceForm(kind, sourceValue);
    if (form === 'brand') setBrandSourceValue(sourceValue);
    else if (form === 'category') setCategorySourceValue(sourceValue);
    setCatalogFocusTarget((previous) => ({
      kind,
      sourceValue,
      requestedAt: nextFocusToken(Date.now(), previous?.requestedAt ?? 0),
    }));
  }, []);

  return {
    focusCatalogMapping,
    marketplaces,
    sourceCategories,
    sourceBrands,
    ...data,
    brandSuggestions,
    categorySuggestions,
    marketplaceId,
    selectedMarketplaceId,
    setSelectedMarketplaceId,
    categorySourceValue,
    setCategorySourceValue,
    categoryTargetValue,
    setCategoryTargetValue,
    brandSourceValue,
    setBrandSourceValue,
    brandTargetValue,
    setBrandTargetValue,
    attributeCategoryValue,
    attributeSourceField,
    setAttributeSourceField,
    attributeTargetValue,
    attributeSourceValue,
    setAttributeSourceValue,
    attributeMarketplaceValue,
    setAttributeMarketplaceValue,
    catalogMessage,
    catalogFocusTarget,
    clearCatalogFocusTarget: () => setCatalogFocusTarget(null),
    isSyncingCatalog,
    syncProgress,
    refreshCatalogMappings,
    reloadMarketplaceData,
    handleAttributeCategoryChange,
    handleAttributeTargetChange,
    handleSaveCategoryMapping,
    handleSaveBrandMapping,
    handleSaveAttributeMapping,
    handleSaveAttributeValueMapping,
    handleSyncMarketplaceCatalog,
  };
}

export type CatalogMappingState = ReturnType<typeof useCatalogMapping>;
