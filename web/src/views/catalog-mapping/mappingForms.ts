// The choices of the catalogue mapping's forms and every change made to them, as one reducer.

export interface MappingForms {
  selectedMarketplaceId: string;
  categorySource: string;
  categoryTarget: string;
  brandSource: string;
  brandTarget: string;
  attributeCategory: string;
  attributeSourceField: string;
  attributeTarget: string;
  attributeSourceValue: string;
  attributeMarketplaceValue: string;
}

export type MappingFormAction =
  /** The user changed one field, or a save cleared it. */
  | { type: 'set'; field: keyof MappingForms; value: string }
  /** The marketplaces and source lists arrived: their first entries fill the empty choices. */
  | { type: 'sourcesLoaded'; marketplaceId: string; categorySource: string; brandSource: string }
  /** Another attribute category: its first attribute is chosen when its lists arrive. */
  | { type: 'attributeCategoryChosen'; category: string }
  /** The marketplace's lists arrived; `attribute` is absent when one was chosen meanwhile. */
  | { type: 'listsLoaded'; category: string; attribute?: { id: string; value: string } };

export const INITIAL_FORMS: MappingForms = {
  selectedMarketplaceId: '',
  categorySource: '',
  categoryTarget: '',
  brandSource: '',
  brandTarget: '',
  attributeCategory: '',
  attributeSourceField: 'option_1_value',
  attributeTarget: '',
  attributeSourceValue: '',
  attributeMarketplaceValue: '',
};

export function mappingForms(forms: MappingForms, action: MappingFormAction): MappingForms {
  switch (action.type) {
    case 'set':
      return { ...forms, [action.field]: action.value };
    case 'sourcesLoaded':
      return {
        ...forms,
        selectedMarketplaceId: forms.selectedMarketplaceId || action.marketplaceId,
        categorySource: forms.categorySource || action.categorySource,
        brandSource: forms.brandSource || action.brandSource,
      };
    case 'attributeCategoryChosen':
      return { ...forms, attributeCategory: action.category, attributeTarget: '' };
    case 'listsLoaded': {
      const next = { ...forms, attributeCategory: action.category };
      if (!action.attribute) return next;
      return { ...next, attributeTarget: action.attribute.id, attributeMarketplaceValue: action.attribute.value };
    }
  }
}
