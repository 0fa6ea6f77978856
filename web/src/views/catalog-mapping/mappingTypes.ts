// Types the catalogue mapping's hooks share: a message of the view, and the chosen
// marketplace's lists.

import type {
  AttributeMappingRow,
  AttributeValueMappingRow,
  BrandMappingRow,
  CategoryMappingRow,
  MarketplaceAttributeValueRow,
  MarketplaceBrandRow,
  MarketplaceCategoryAttributeRow,
} from '../../api/catalogMappings';
import type { MarketplaceCategoryRow } from '../../api/marketplaceAccounts';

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
