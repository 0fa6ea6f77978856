// The four saves of the catalogue mapping: each needs a marketplace, stores the saved list
// it answers, clears the field it used up and says its outcome in the view's message.

import type { Dispatch } from 'react';
import { call } from '../../api/commands';
import { errorText } from '../../bridge';
import { decodeAttributeValue } from './catalogMapping';
import type { FormField, MappingFormAction, MappingForms } from './mappingForms';
import type { MappingMessage } from './mappingTypes';
import type { useMarketplaceLists } from './useMarketplaceLists';

export function useMappingSaves(
  marketplaceId: number | null,
  forms: MappingForms,
  dispatch: Dispatch<MappingFormAction>,
  storeSaved: ReturnType<typeof useMarketplaceLists>['storeSaved'],
  setCatalogMessage: (message: MappingMessage | null) => void,
) {
  const clear = (field: FormField) => dispatch({ type: 'set', field, value: '' });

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
      const request = { marketplace_id: id, source_category_path: forms.categorySource, marketplace_category_id: forms.categoryTarget };
      storeSaved('categoryMappings', await call('save_category_mapping', { request }));
      clear('categoryTarget');
      return 'Kategori eşleştirmesi kaydedildi.';
    });

  const handleSaveBrandMapping = () =>
    save(async (id) => {
      const request = { marketplace_id: id, source_brand: forms.brandSource, marketplace_brand_id: forms.brandTarget };
      storeSaved('brandMappings', await call('save_brand_mapping', { request }));
      clear('brandTarget');
      return 'Marka eşleştirmesi kaydedildi.';
    });

  const handleSaveAttributeMapping = () =>
    save(async (id) => {
      const request = {
        marketplace_id: id,
        marketplace_category_id: forms.attributeCategory,
        source_field: forms.attributeSourceField,
        marketplace_attribute_id: forms.attributeTarget,
      };
      storeSaved('attributeMappings', await call('save_attribute_mapping', { request }));
      return 'Özellik eşleştirmesi kaydedildi.';
    });

  const handleSaveAttributeValueMapping = () =>
    save(async (id) => {
      const chosen = decodeAttributeValue(forms.attributeMarketplaceValue);
      if (chosen.name === '') {
        setCatalogMessage({ text: 'Önce pazaryeri özellik değerini seçin.', tone: 'danger' });
        return null;
      }
      const request = {
        marketplace_id: id,
        marketplace_category_id: forms.attributeCategory,
        marketplace_attribute_id: forms.attributeTarget,
        source_value: forms.attributeSourceValue,
        marketplace_value_id: chosen.id,
        marketplace_value_name: chosen.name,
      };
      storeSaved('valueMappings', await call('save_attribute_value_mapping', { request }));
      clear('attributeSourceValue');
      return 'Özellik değeri eşleştirmesi kaydedildi.';
    });

  return { handleSaveCategoryMapping, handleSaveBrandMapping, handleSaveAttributeMapping, handleSaveAttributeValueMapping };
}
