// The checks of the field template: which rows are in use, whether the template may be
// stored, what each row sends, and the hints and the new row of the editor.

import type { SaveFieldMappingItem, XmlFieldCandidate, XmlStructureAnalysis } from '../../../api/xmlTemplates';
import { isMarkedPriceField, isPriceField, isTechnicalField, ownFieldName } from './fieldScoring';
import { imageTargetIndex, isOptionTarget, targetFieldOptions, targetLabel, type DraftFieldMapping } from './fieldTargets';

export const isRowInUse = (row: DraftFieldMapping) =>
  row.source_field_path.trim() !== '' || row.default_value.trim() !== '';

/** The refusal of an option row bound to a technical field, or null. */
export function technicalFieldDiagnostic(row: DraftFieldMapping): string | null {
  if (!isOptionTarget(row.target_field) || !isTechnicalField(row.source_field_path)) return null;
  return `${targetLabel(row.target_field)} barkod, SKU, stok, fiyat, desi veya ağırlık gibi teknik bir XML alanına bağlanamaz. Bu satırı silin ya da gerçek seçenek adı/değeri alanına bağlayın.`;
}

/** The first failing check of the rows in use, or null when the template may be stored. */
export function checkDraftMappings(rows: readonly DraftFieldMapping[]): string | null {
  const inUse = rows.filter(isRowInUse);
  if (inUse.length === 0) {
    return 'Kategori eşleştirmeye geçmek için en az bir alan eşleştirmesi veya varsayılan değer gerekli.';
  }
  const unconfirmed = inUse.filter((row) => !row.confirmed);
  if (unconfirmed.length > 0) {
    const labels = unconfirmed.slice(0, 4).map((row) => targetLabel(row.target_field));
    return `${labels.join(', ')} alanlarını onaylayın veya gereksizse silin. Boş kalan alanların eşleşmesi zorunlu değil.`;
  }
  const counts = new Map<string, number>();
  for (const row of inUse) counts.set(row.target_field, (counts.get(row.target_field) ?? 0) + 1);
  const repeated = [...counts].filter(([, count]) => count > 1).map(([target]) => targetLabel(target));
  if (repeated.length > 0) {
    return `Aynı Velmora alanı birden fazla kez kullanılamaz: ${repeated.join(', ')}. Fazla satırı silin veya hedef alanı değiştirin.`;
  }
  const technical = inUse.filter((row) => isOptionTarget(row.target_field) && isTechnicalField(row.source_field_path));
  if (technical.length > 0) {
    const pairs = technical.slice(0, 4).map((row) => `${targetLabel(row.target_field)} -> ${row.source_field_path}`);
    return `Varyant seçenekleri barkod, SKU, stok, fiyat veya desi gibi teknik alanlara bağlanamaz: ${pairs.join(', ')}. Bu satırları silin ya da doğru seçenek alanına bağlayın.`;
  }
  return null;
}

/** The mapping element sent to the native side for a row. */
export function toMappingRequest(row: DraftFieldMapping): SaveFieldMappingItem {
  const fallback = row.default_value.trim();
  return {
    source_field_path: row.source_field_path,
    target_field: row.target_field,
    transform_type: null,
    default_value: fallback === '' ? null : fallback,
    is_required: row.is_required,
  };
}

/** The hint of a row bound to a field that repeats inside one product. */
export function repeatHint(row: DraftFieldMapping, analysis: XmlStructureAnalysis | null): string | null {
  if (!analysis || row.source_field_path === '') return null;
  const count = analysis.sample_fields.find((field) => field.path === row.source_field_path)?.repeat_count ?? 1;
  if (count <= 1) return null;
  if (imageTargetIndex(row.target_field) !== null) {
    return `Tekrarlı görsel node'u: ${count} görsel bulundu. İlk 5 benzersiz görsel ürün görsellerine otomatik dağıtılır.`;
  }
  if (isOptionTarget(row.target_field)) {
    return `Tekrarlı seçenek node'u: ${count} değer bulundu. Varyant bağlamında seçenek adı/değeri çiftleri olarak okunur.`;
  }
  return `Tekrarlı node: ${count} değer bulundu. Bu alan tekil ürün alanına bağlanırsa ilk değer kullanılır; tüm değerler simülasyonda kontrol edilir.`;
}

/** A row appended by "Eşleştirme". */
export function newMappingRow(rows: readonly DraftFieldMapping[], candidates: readonly XmlFieldCandidate[]): DraftFieldMapping {
  const usedTargets = new Set(rows.map((row) => row.target_field));
  const target = targetFieldOptions.find((entry) => !usedTargets.has(entry.value))?.value ?? 'name';
  return {
    source_field_path: candidates[0]?.path ?? '',
    target_field: target,
    default_value: '',
    is_required: false,
    confirmed: false,
    confidence_score: 0,
    confidence_status: 'review',
  };
}


/** The close rival of the sale price row in use, whose value the simulation shows beside the price. */
export function salePriceRival(rows: readonly DraftFieldMapping[]): string | null {
  const row = rows.find((entry) => entry.target_field === 'sale_price' && isRowInUse(entry));
  return row?.source_field_path ? (row.rival_field_path ?? null) : null;
}

/** The line under a row whose field has a close rival. */
export function rivalHint(row: DraftFieldMapping): string | null {
  const rival = row.rival_field_path;
  if (!rival || row.source_field_path === '') return null;
  const chosen = ownFieldName(row.source_field_path);
  const other = ownFieldName(rival);
  if (row.target_field === 'sale_price' && isPriceField(rival) && isMarkedPriceField(rival) && !isMarkedPriceField(row.source_field_path)) {
    return `Alternatif: ${other}. Piyasa, liste veya üstü çizili fiyat gibi göründüğü için satış fiyatına ${chosen} seçildi; simülasyonda iki değeri karşılaştır.`;
  }
  return `Alternatif: ${other} bu alana da uyuyor. Doğru alanın ${chosen} olduğunu simülasyonda kontrol et.`;
}
