// The catalogue mapping's source side: the marketplaces and the product pool's categories
// and brands, whose first entries fill the forms' empty choices; the marketplace chosen
// first is one the seller has an account on.

import { useCallback, useState, type Dispatch } from 'react';
import type { MarketplaceRow, SourceBrandCount, SourceCategoryCount } from '../../api/catalogMappings';
import { call } from '../../api/commands';
import { openingMarketplaceId } from './catalogMapping';
import type { MappingFormAction } from './mappingForms';

export function useSourceLists(dispatch: Dispatch<MappingFormAction>) {
  const [marketplaces, setMarketplaces] = useState<MarketplaceRow[]>([]);
  const [sourceCategories, setSourceCategories] = useState<SourceCategoryCount[]>([]);
  const [sourceBrands, setSourceBrands] = useState<SourceBrandCount[]>([]);

  const refreshCatalogMappings = useCallback(async () => {
    try {
      const [markets, categories, brands, accounts] = await Promise.all([
        call('list_marketplaces', {}),
        call('list_source_categories', {}),
        call('list_source_brands', {}),
        // Without the accounts the view still opens, on the first marketplace.
        call('list_marketplace_accounts', {}).catch(() => []),
      ]);
      setMarketplaces(markets);
      setSourceCategories(categories);
      setSourceBrands(brands);
      dispatch({
        type: 'sourcesLoaded',
        marketplaceId: openingMarketplaceId(markets, accounts),
        categorySource: categories[0]?.category_path || '',
        brandSource: brands[0]?.brand || '',
      });
    } catch {
      setMarketplaces([]);
      setSourceCategories([]);
      setSourceBrands([]);
    }
  }, [dispatch]);

  return { marketplaces, sourceCategories, sourceBrands, refreshCatalogMappings };
}
