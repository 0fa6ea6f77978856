// The catalogue decisions of an XML source: how each category, brand and option text of
// the feed is bound to the local catalogue. The rules here change a copy of the match
// analysis and the lists of approved and rejected values; the hook keeps them in state.

import type {
  CatalogCandidate,
  XmlCatalogApplySummary,
  XmlCatalogMatchAnalysis,
  XmlOptionMatchSuggestion,
  XmlValueMatchSuggestion,
} from '../../../api/xmlCatalogMatches';
import { formatCount } from '../../../format';

export type CatalogKind = 'categories' | 'brands';
export type ScoreTone = 'matched' | 'review' | 'missing';

/** The approved and rejected values of the three steps, and the targets the seller chose. */
export interface CatalogDecisionLists {
  categories: string[];
  brands: string[];
  options: string[];
  rejectedOptions: string[];
  /** Categories and brands whose target the seller set (a local entry or a new one). */
  chosen: Record<CatalogKind, string[]>;
}

export const EMPTY_DECISIONS: CatalogDecisionLists = {
  categories: [],
  brands: [],
  options: [],
  rejectedOptions: [],
  chosen: { categories: [], brands: [] },
};

export function scoreTone(score: number): ScoreTone {
  if (score >= 90) return 'matched';
  return score >= 50 ? 'review' : 'missing';
}

const SCORE_LABELS: Record<ScoreTone, string> = {
  matched: 'Kesin eşleştirme',
  review: 'Emin değilim',
  missing: 'Eşleşmedi',
};

export const scoreLabel = (score: number) => SCORE_LABELS[scoreTone(score)];

/** The last level of a category path ("A > B >>> C" gives "C"). */
export function categoryLeaf(path: string): string {
  const parts = path
    .replace(/>>>/g, '>')
    .split('>')
    .map((part) => part.trim())
    .filter((part) => part !== '');
  return parts[parts.length - 1] ?? path;
}

export function suggestionLine(suggestions: readonly CatalogCandidate[], kind: CatalogKind | 'options'): string {
  if (suggestions.length === 0) return 'Öneri yok';
  return suggestions
    .map((entry) => `${kind === 'categories' ? categoryLeaf(entry.label) : entry.label} (${entry.score})`)
    .join(', ');
}

/** The approvals stored before: saved categories and brands, saved options not rejected. */
export function storedDecisions(preparation: XmlCatalogMatchAnalysis): CatalogDecisionLists {
  return {
    categories: preparation.categories.filter((item) => item.is_saved).map((item) => item.source_value),
    brands: preparation.brands.filter((item) => item.is_saved).map((item) => item.source_value),
    options: preparation.options.filter((item) => item.is_saved && !item.rejected).map((item) => item.source_name),
    rejectedOptions: preparation.options.filter((item) => item.rejected).map((item) => item.source_name),
    chosen: { categories: [], brands: [] },
  };
}

const withValue = (list: readonly string[], value: string) => (list.includes(value) ? [...list] : [...list, value]);
const withoutValue = (list: readonly string[], value: string) => list.filter((entry) => entry !== value);

function replaceKind(
  preparation: XmlCatalogMatchAnalysis,
  kind: CatalogKind,
  change: (item: XmlValueMatchSuggestion) => XmlValueMatchSuggestion,
): XmlCatalogMatchAnalysis {
  return { ...preparation, [kind]: preparation[kind].map(change) };
}

/** A new target for one category or brand: a local id, or null for a new entry. */
export function changeMatch(
  preparation: XmlCatalogMatchAnalysis,
  decisions: CatalogDecisionLists,
  kind: CatalogKind,
  sourceValue: string,
  targetId: number | null,
  label: string | null,
): [XmlCatalogMatchAnalysis, CatalogDecisionLists] {
  const next = replaceKind(preparation, kind, (item) =>
    item.source_value !== sourceValue
      ? item
      : {
          ...item,
          matched_id: targetId,
          matched_label: targetId === null ? null : label,
          will_create_new: targetId === null,
          is_saved: false,
        },
  );
  const chosen = { ...decisions.chosen, [kind]: withValue(decisions.chosen[kind], sourceValue) };
  return [next, { ...decisions, [kind]: withoutValue(decisions[kind], sourceValue), chosen }];
}

const isChosen = (decisions: CatalogDecisionLists, kind: CatalogKind, item: XmlValueMatchSuggestion) =>
  decisions.chosen[kind].includes(item.source_value);

/** The item is set to a new entry by the seller or by a stored decision, not by a weak score. */
export const keepsNewEntry = (decisions: CatalogDecisionLists, kind: CatalogKind, item: XmlValueMatchSuggestion) =>
  item.matched_id === null && (item.is_saved || isChosen(decisions, kind, item));

/**
 * What a row proposes without the seller's word: its first suggestion when it has no
 * target, or a target below the sure score; null when nothing is left to weigh.
 */
export function pendingSuggestion(
  decisions: CatalogDecisionLists,
  kind: CatalogKind,
  item: XmlValueMatchSuggestion,
): string | null {
  if (isChosen(decisions, kind, item) || item.is_saved) return null;
  if (item.matched_id !== null) return item.score >= 90 ? null : item.matched_label;
  return item.suggestions[0]?.label ?? null;
}

// Approving shows what the row shows: its target, the new entry the seller chose, or else
// the suggestion it displays.
function approvedValue(item: XmlValueMatchSuggestion, keepsNew: boolean): XmlValueMatchSuggestion {
  const first = item.suggestions[0];
  if (item.matched_id !== null || keepsNew || !first) return { ...item, is_saved: true };
  return { ...item, matched_id: first.id, matched_label: first.label, will_create_new: false, is_saved: true };
}

/** Approves one category or brand. */
export function approveMatch(
  preparation: XmlCatalogMatchAnalysis,
  decisions: CatalogDecisionLists,
  kind: CatalogKind,
  sourceValue: string,
): [XmlCatalogMatchAnalysis, CatalogDecisionLists] {
  const next = replaceKind(preparation, kind, (item) =>
    item.source_value === sourceValue ? approvedValue(item, keepsNewEntry(decisions, kind, item)) : item,
  );
  return [next, { ...decisions, [kind]: withValue(decisions[kind], sourceValue) }];
}

/** What "Tümünü Onayla" did: how many rows it approved and how many suggestions it left. */
export interface ApproveAllOutcome {
  approved: number;
  left: number;
}

/**
 * Approves every unapproved category or brand that is sure: a match of the sure score, a
 * target the seller chose, or a value without any candidate (a new entry). Rows that only
 * carry a suggestion stay for the seller's review.
 */
export function approveAllMatches(
  preparation: XmlCatalogMatchAnalysis,
  decisions: CatalogDecisionLists,
  kind: CatalogKind,
): [XmlCatalogMatchAnalysis, CatalogDecisionLists, ApproveAllOutcome] {
  const open = preparation[kind].filter((item) => !decisions[kind].includes(item.source_value));
  const sure = open.filter((item) => pendingSuggestion(decisions, kind, item) === null);
  let next = preparation;
  let lists = decisions;
  for (const item of sure) [next, lists] = approveMatch(next, lists, kind, item.source_value);
  return [next, lists, { approved: sure.length, left: open.length - sure.length }];
}

/** The message line after "Tümünü Onayla". */
export function describeApproveAll(outcome: ApproveAllOutcome, word: string): string {
  const approved = `${formatCount(outcome.approved)} ${word} kararı onaylandı`;
  if (outcome.left === 0) return `${approved}.`;
  return `${approved}; ${formatCount(outcome.left)} öneri kontrolünü bekliyor: doğruysa satırındaki Onayla ile, değilse Değiştir ile karar ver.`;
}

function approvedOption(item: XmlOptionMatchSuggestion): XmlOptionMatchSuggestion {
  const first = item.suggestions[0];
  if (item.matched_id !== null || !first) return { ...item, rejected: false, is_saved: true };
  return { ...item, matched_id: first.id, matched_label: first.label, will_create_new: false, rejected: false, is_saved: true };
}

const isRejectedOption = (decisions: CatalogDecisionLists, item: XmlOptionMatchSuggestion) =>
  item.rejected || decisions.rejectedOptions.includes(item.source_name);

/** An option approve-all takes: a sure match, or a name without any candidate (a new option). */
const isSureOption = (item: XmlOptionMatchSuggestion) =>
  item.matched_id !== null ? item.score >= 90 : item.suggestions.length === 0;

/** Approves one option, undoing a rejection. */
export function approveOption(
  preparation: XmlCatalogMatchAnalysis,
  decisions: CatalogDecisionLists,
  sourceName: string,
): [XmlCatalogMatchAnalysis, CatalogDecisionLists] {
  if (!preparation.options.some((item) => item.source_name === sourceName)) return [preparation, decisions];
  const next = {
    ...preparation,
    options: preparation.options.map((item) => (item.source_name === sourceName ? approvedOption(item) : item)),
  };
  return [
    next,
    {
      ...decisions,
      options: withValue(decisions.options, sourceName),
      rejectedOptions: withoutValue(decisions.rejectedOptions, sourceName),
    },
  ];
}

/** Approves every undecided option that is sure; options that only carry a suggestion stay. */
export function approveAllOptions(
  preparation: XmlCatalogMatchAnalysis,
  decisions: CatalogDecisionLists,
): [XmlCatalogMatchAnalysis, CatalogDecisionLists, ApproveAllOutcome] {
  const open = preparation.options.filter(
    (item) => !isRejectedOption(decisions, item) && !decisions.options.includes(item.source_name),
  );
  const sure = open.filter(isSureOption);
  let next = preparation;
  let lists = decisions;
  for (const item of sure) [next, lists] = approveOption(next, lists, item.source_name);
  return [next, lists, { approved: sure.length, left: open.length - sure.length }];
}

export function rejectOption(
  preparation: XmlCatalogMatchAnalysis,
  decisions: CatalogDecisionLists,
  sourceName: string,
): [XmlCatalogMatchAnalysis, CatalogDecisionLists] {
  const next = {
    ...preparation,
    options: preparation.options.map((item) => (item.source_name === sourceName ? { ...item, rejected: true } : item)),
  };
  return [
    next,
    {
      ...decisions,
      options: withoutValue(decisions.options, sourceName),
      rejectedOptions: withValue(decisions.rejectedOptions, sourceName),
    },
  ];
}

/** Binds the brands concerned to one local brand; they still need approval. */
export function bindBrands(
  preparation: XmlCatalogMatchAnalysis,
  decisions: CatalogDecisionLists,
  brand: { id: number; name: string },
  selected: readonly string[] | null,
): [XmlCatalogMatchAnalysis, CatalogDecisionLists] {
  const concerned = (item: XmlValueMatchSuggestion) => selected === null || selected.includes(item.source_value);
  const next = replaceKind(preparation, 'brands', (item) =>
    concerned(item)
      ? { ...item, matched_id: brand.id, matched_label: brand.name, will_create_new: false, is_saved: false }
      : item,
  );
  const left = preparation.brands.filter(concerned).map((item) => item.source_value);
  let chosen = decisions.chosen.brands;
  for (const value of left) chosen = withValue(chosen, value);
  return [
    next,
    {
      ...decisions,
      brands: decisions.brands.filter((value) => !left.includes(value)),
      chosen: { ...decisions.chosen, brands: chosen },
    },
  ];
}

export function isStepComplete(
  step: string,
  preparation: XmlCatalogMatchAnalysis | null,
  decisions: CatalogDecisionLists,
): boolean {
  if (!preparation) return true;
  if (step === 'categories') return preparation.categories.every((item) => decisions.categories.includes(item.source_value));
  if (step === 'brands') return preparation.brands.every((item) => decisions.brands.includes(item.source_value));
  if (step === 'options') {
    return preparation.options.every(
      (item) => decisions.options.includes(item.source_name) || isRejectedOption(decisions, item),
    );
  }
  return true;
}

const createsNew = (item: { will_create_new: boolean; matched_id: number | null }) =>
  item.will_create_new || item.matched_id === null;

/** The request of `save_xml_catalog_mappings`: one element per item, decided or not. */
export function buildCatalogSaveRequest(
  sourceId: number,
  preparation: XmlCatalogMatchAnalysis,
  decisions: CatalogDecisionLists,
) {
  const valueDecision = (item: XmlValueMatchSuggestion) => ({
    source_value: item.source_value,
    target_id: item.will_create_new ? null : item.matched_id,
    target_label: item.will_create_new ? null : item.matched_label,
    create_new: createsNew(item),
    score: item.score,
    product_count: item.product_count,
  });
  return {
    xml_source_id: sourceId,
    categories: preparation.categories.map(valueDecision),
    brands: preparation.brands.map(valueDecision),
    options: preparation.options.map((item) => ({
      source_name: item.source_name,
      matched_id: item.will_create_new ? null : item.matched_id,
      matched_label: item.will_create_new ? null : item.matched_label,
      create_new: createsNew(item),
      rejected: isRejectedOption(decisions, item),
      values: item.values.map((value) => ({
        source_value: value.source_value,
        matched_id: value.will_create_new ? null : value.matched_id,
        matched_label: value.will_create_new ? null : value.matched_label,
        create_new: createsNew(value),
      })),
    })),
  };
}

export function describeCatalogApplySummary(summary: XmlCatalogApplySummary | null | undefined): string {
  if (!summary) {
    return 'Katalog eşleştirmeleri kaydedildi. Ürün bağlantı özeti alınamadı; kaynak kartından hazırlık durumunu kontrol edin.';
  }
  const saved = `${formatCount(summary.categories_saved)} kategori, ${formatCount(summary.brands_saved)} marka, ${formatCount(summary.options_saved)} seçenek onayı kaydedildi`;
  if (summary.total_products_updated === 0) {
    return `${saved}; ancak mevcut ürün kayıtlarına yeni kategori/marka bağlantısı yazılmadı. Bu genellikle ürünler henüz içe aktarılmadığında veya XML metinleri mevcut ürün kayıtlarıyla birebir uyuşmadığında olur.`;
  }
  return `${saved}; ürün havuzunda ${formatCount(summary.category_products_updated)} kategori bağlantısı ve ${formatCount(summary.brand_products_updated)} marka bağlantısı güncellendi.`;
}
