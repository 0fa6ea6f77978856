// The catalogue mapping data held by its store, in named steps: the forms' choices (one
// reducer), the source lists, the chosen marketplace's lists, the typed target searches,
// the catalogue sync, the saves and the jump to a form from another view.

import { useCallback, useEffect, useReducer, useState } from 'react';
import { call } from '../../api/commands';
import { nextFocusToken } from '../../frame/navigation';
import { chosenMarketplaceId, encodeAttributeValue, focusedSourceForm, type CatalogFocusTarget } from './catalogMapping';
import { INITIAL_FORMS, mappingForms, type FormField } from './mappingForms';
import type { MappingMessage } from './mappingTypes';
import { useCatalogSync } from './useCatalogSync';
import { useMappingSaves } from './useMappingSaves';
import { useMarketplaceLists } from './useMarketplaceLists';
import { useSourceLists } from './useSourceLists';
import { useTypedSearch } from './useTypedSearch';

// The typed targets search the whole cache, beyond the first 500 entries the lists hold.
const searchBrands = (id: number, query: string) => call('list_marketplace_brands', { marketplaceId: id, query });
const searchCategories = (id: number, query: string) => call('list_marketplace_categories', { marketplaceId: id, query });

export function useCatalogMapping() {
  const [forms, dispatch] = useReducer(mappingForms, INITIAL_FORMS);
  const [catalogMessage, setCatalogMessage] = useState<MappingMessage | null>(null);
  const [catalogFocusTarget, setCatalogFocusTarget] = useState<CatalogFocusTarget | null>(null);
  const setForm = useCallback((field: FormField, value: string) => dispatch({ type: 'set', field, value }), []);

  const sources = useSourceLists(dispatch);
  const marketplaceId = chosenMarketplaceId(forms.selectedMarketplaceId, sources.marketplaces);
  const lists = useMarketplaceLists(marketplaceId, forms, dispatch);
  const { data } = lists;
  const sync = useCatalogSync(marketplaceId, setCatalogMessage, lists.reloadMarketplaceData);
  const saves = useMappingSaves(marketplaceId, forms, dispatch, lists.storeSaved, setCatalogMessage);

  const brandSuggestions = useTypedSearch(marketplaceId, forms.brandTarget, searchBrands) ?? data.marketplaceBrands;
  const categorySuggestions =
    useTypedSearch(marketplaceId, forms.categoryTarget, searchCategories) ?? data.marketplaceCategories;

  // An attribute's values are searched over all of them (a colour may have thousands); the
  // chosen value follows the list shown, so a save never names a value the list hides.
  const attributeTarget = forms.attributeTarget;
  const searchValues = useCallback(
    (id: number, query: string) =>
      call('list_marketplace_attribute_values', { marketplaceId: id, marketplaceAttributeId: attributeTarget, query }),
    [attributeTarget],
  );
  const valueMatches = useTypedSearch(
    attributeTarget === '' ? null : marketplaceId,
    forms.attributeValueSearch,
    searchValues,
  );
  const attributeValues = valueMatches ?? data.attributeValues;
  const chosenValue = forms.attributeMarketplaceValue;
  useEffect(() => {
    if (valueMatches === null) return;
    if (valueMatches.some((v) => encodeAttributeValue(v) === chosenValue)) return;
    dispatch({ type: 'set', field: 'attributeMarketplaceValue', value: valueMatches[0] ? encodeAttributeValue(valueMatches[0]) : '' });
  }, [valueMatches, chosenValue]);

  /** Another view's jump to a mapping form, with the source value it is about chosen. */
  const focusCatalogMapping = useCallback((kind: CatalogFocusTarget['kind'], sourceValue: string) => {
    const form = focusedSourceForm(kind, sourceValue);
    if (form === 'brand') dispatch({ type: 'set', field: 'brandSource', value: sourceValue });
    else if (form === 'category') dispatch({ type: 'set', field: 'categorySource', value: sourceValue });
    setCatalogFocusTarget((previous) => ({
      kind,
      sourceValue,
      requestedAt: nextFocusToken(Date.now(), previous?.requestedAt ?? 0),
    }));
  }, []);
  const clearCatalogFocusTarget = useCallback(() => setCatalogFocusTarget(null), []);

  return {
    ...sources,
    ...data,
    ...sync,
    ...saves,
    attributeValues,
    forms,
    setForm,
    marketplaceId,
    brandSuggestions,
    categorySuggestions,
    catalogMessage,
    catalogFocusTarget,
    clearCatalogFocusTarget,
    focusCatalogMapping,
    reloadMarketplaceData: lists.reloadMarketplaceData,
    chooseAttributeCategory: lists.chooseAttributeCategory,
    chooseAttribute: lists.chooseAttribute,
  };
}

export type CatalogMappingState = ReturnType<typeof useCatalogMapping>;
