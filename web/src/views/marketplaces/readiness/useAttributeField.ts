// The product field a required attribute is read from: the attribute mapping of the
// category mapped to the product's category path, found by the Turkish fold; null while
// loading, when nothing is mapped, or after a failed read (the seller then picks the field).

import { useEffect, useState } from 'react';
import { call } from '../../../api/commands';
import { foldReadinessText } from './readinessText';

export interface AttributeSubject {
  marketplaceId: number;
  categoryPath: string | null;
}

async function mappedField(subject: AttributeSubject, attribute: string): Promise<string | null> {
  if (!subject.categoryPath) return null;
  const path = foldReadinessText(subject.categoryPath);
  const categories = await call('list_category_mappings', { marketplaceId: subject.marketplaceId });
  const category = categories.find((row) => row.is_active === 1 && foldReadinessText(row.source_category_path) === path);
  if (!category) return null;
  const mappings = await call('list_attribute_mappings', {
    marketplaceId: subject.marketplaceId,
    marketplaceCategoryId: category.marketplace_category_id,
  });
  const name = foldReadinessText(attribute);
  const found = mappings.find(
    (row) => row.is_active === 1 && foldReadinessText(row.marketplace_attribute_name ?? '') === name,
  );
  return found ? found.source_field : null;
}

export function useAttributeField(subject: AttributeSubject | null, attribute: string): string | null {
  const [field, setField] = useState<string | null>(null);
  const marketplaceId = subject?.marketplaceId ?? null;
  const categoryPath = subject?.categoryPath ?? null;
  useEffect(() => {
    if (marketplaceId === null) return;
    let current = true;
    mappedField({ marketplaceId, categoryPath }, attribute).then(
      (found) => current && setField(found),
      () => current && setField(null),
    );
    return () => {
      current = false;
    };
  }, [marketplaceId, categoryPath, attribute]);
  return field;
}
