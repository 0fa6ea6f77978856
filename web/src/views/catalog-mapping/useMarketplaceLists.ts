// The chosen marketplace's lists: its saved mappings and its catalogue cache, loaded afresh
// whenever the marketplace, the attribute category or the category form's target changes and
// after a sync; only the latest load of a list is kept, and a save newer than a load wins.

import { useCallback, useEffect, useRef, useState, type Dispatch } from 'react';
import type { MarketplaceAttributeValueRow } from '../../api/catalogMappings';
import { call } from '../../api/commands';
import { attributeCategory, encodeAttributeValue } from './catalogMapping';
import type { MappingFormAction, MappingForms } from './mappingForms';
import type { MarketplaceData } from './mappingTypes';
import { useNewerWrites } from './useNewerWrites';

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

export function useMarketplaceLists(marketplaceId: number | null, forms: MappingForms, dispatch: Dispatch<MappingFormAction>) {
  const [data, setData] = useState<MarketplaceData>(EMPTY_DATA);
  const [reloadTick, setReloadTick] = useState(0);
  const reloadMarketplaceData = useCallback(() => setReloadTick((tick) => tick + 1), []);
  const { attributeCategory: categoryChoice, categoryTarget } = forms;

  // The loads read the attribute chosen at the moment, not the one of their render.
  const choices = useRef({ attributeTarget: forms.attributeTarget });
  choices.current = { attributeTarget: forms.attributeTarget };
  const dataLoad = useRef(0);
  const valueLoad = useRef(0);
  const { writeSeq, storeSaved, keepNewerWrites } = useNewerWrites(setData);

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
        const category = attributeCategory(categoryChoice, categoryTarget, marketplaceCategories);
        let next: MarketplaceData = { ...EMPTY_DATA, categoryMappings, brandMappings, marketplaceCategories, marketplaceBrands };
        let attribute = '';
        let value = '';
        if (category !== '') {
          const forCategory = { marketplaceId, marketplaceCategoryId: category };
          const [attributes, attributeMappings] = await Promise.all([
            call('list_marketplace_category_attributes', forCategory),
            call('list_attribute_mappings', forCategory),
          ]);
          attribute = choices.current.attributeTarget || attributes[0]?.marketplace_attribute_id || '';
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
        // An attribute chosen meanwhile keeps its own values.
        if (valueLoad.current !== valueStamp) {
          dispatch({ type: 'listsLoaded', category });
          setData((d) =>
            keepNewerWrites({ ...next, attributeValues: d.attributeValues, valueMappings: d.valueMappings }, startedAt, d),
          );
          return;
        }
        dispatch({ type: 'listsLoaded', category, attribute: { id: attribute, value } });
        setData((d) => keepNewerWrites(next, startedAt, d));
      } catch {
        if (!current()) return;
        setData(EMPTY_DATA);
        dispatch({ type: 'set', field: 'attributeMarketplaceValue', value: '' });
      }
    })();
  }, [marketplaceId, categoryChoice, categoryTarget, reloadTick, keepNewerWrites, writeSeq, dispatch]);

  /** Another attribute category: its attributes load with the first one chosen. */
  const chooseAttributeCategory = (category: string) => {
    choices.current.attributeTarget = '';
    dispatch({ type: 'attributeCategoryChosen', category });
  };

  /** Another attribute: its values and value mappings load. */
  const chooseAttribute = async (attribute: string) => {
    dispatch({ type: 'set', field: 'attributeTarget', value: attribute });
    choices.current.attributeTarget = attribute;
    const load = ++valueLoad.current;
    const startedAt = writeSeq.current;
    const clear = () => setData((d) => ({ ...d, attributeValues: [], valueMappings: [] }));
    if (marketplaceId === null || attribute === '') {
      clear();
      return;
    }
    try {
      const [attributeValues, valueMappings] = await Promise.all([
        call('list_marketplace_attribute_values', { marketplaceId, marketplaceAttributeId: attribute }),
        call('list_attribute_value_mappings', {
          marketplaceId,
          marketplaceCategoryId: categoryChoice,
          marketplaceAttributeId: attribute,
        }),
      ]);
      if (load !== valueLoad.current) return;
      setData((d) => keepNewerWrites({ ...d, attributeValues, valueMappings }, startedAt, d));
      dispatch({ type: 'set', field: 'attributeMarketplaceValue', value: firstValue(attributeValues) });
    } catch {
      if (load === valueLoad.current) clear();
    }
  };

  return { data, storeSaved, reloadMarketplaceData, chooseAttributeCategory, chooseAttribute };
}
