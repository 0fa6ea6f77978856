// Finding a supplier of the list again by its code or its name.

import type { SupplierRow } from '../../../api/xmlSources';
import { foldFieldText } from './fieldScoring';

/** The listed supplier with the same code, else the same name (both folded). */
export function findExistingSupplier(suppliers: readonly SupplierRow[], name: string, code: string): SupplierRow | null {
  if (code.trim() !== '') {
    const folded = foldFieldText(code);
    return suppliers.find((supplier) => foldFieldText(supplier.code ?? '') === folded) ?? null;
  }
  if (name.trim() !== '') {
    const folded = foldFieldText(name);
    return suppliers.find((supplier) => foldFieldText(supplier.name) === folded) ?? null;
  }
  return null;
}

