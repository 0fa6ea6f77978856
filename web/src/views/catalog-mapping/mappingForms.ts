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
  /** The text the chosen attribute's values are searched for (blank: the first values listed). */
  attributeValueSearch: string;
  /** The seller chose the marketplace: a reload of the lists keeps it. */
  marketplaceChosenByHand?: boolean;
}

export type FormField = Exclude<keyof MappingForms, 'marketplaceChosenByHand'>;

export type MappingFormAction =
  /** The user changed one field, or a save cleared it. */
  | { type: 'set'; field: FormField; value: string }
  /** The marketplaces and source lists arrived: their first entries fill the empty choices, and
   *  the marketplace the view opens on replaces one the seller did not choose. */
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
  attributeValueSearch: '',
};

export function mappingForms(forms: MappingForms, action: MappingFormAction): MappingForms {
  switch (action.type) {
    case 'set':
      // Another attribute's values are searched afresh.
      if (action.field === 'attributeTarget' && action.value !== forms.attributeTarget)
        return { ...forms, attributeTarget: action.value, attributeValueSearch: '' };
      return {
        ...forms,
        [action.field]: action.value,
        ...(action.field === 'selectedMarketplaceId' ? { marketplaceChosenByHand: true } : {}),
      };
    case 'sourcesLoaded':
      return {
        ...forms,
        selectedMarketplaceId: forms.marketplaceChosenByHand
          ? forms.selectedMarketplaceId || action.marketplaceId
          : action.marketplaceId || forms.selectedMarketplaceId,
        categorySource: forms.categorySource || action.categorySource,
        brandSource: forms.brandSource || action.brandSource,
      };
    case 'attributeCategoryChosen':
      return { ...forms, attributeCategory: action.category, attributeTarget: '', attributeValueSearch: '' };
    case 'listsLoaded': {
      const next = { ...forms, attributeCategory: action.category };
      if (!action.attribute) return next;
      return {
        ...next,
        attributeTarget: action.attribute.id,
        attributeMarketplaceValue: action.attribute.value,
        attributeValueSearch: action.attribute.id === forms.attributeTarget ? forms.attributeValueSearch : '',
      };
    }
  }
}
