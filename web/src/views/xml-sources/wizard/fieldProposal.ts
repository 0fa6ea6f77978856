// The proposal of the field template: the best scored candidate for each target without a
// close rival, the image fields spread over the five image targets by their number, and
// stored mappings rescored against a fresh analysis.

import type { FieldMappingRow, XmlFieldCandidate, XmlSampleField } from '../../../api/xmlTemplates';
import {
  emptyRow,
  IMAGE_TARGETS,
  imageTargetIndex,
  targetFieldOptions,
  targetRequired,
  type ConfidenceStatus,
  type DraftFieldMapping,
} from './fieldTargets';
import {
  ADDITIONAL_IMAGE_WORDS,
  containsAny,
  foldFieldText,
  imageIndexOf,
  isMarkedPriceField,
  isPriceField,
  optionNameOf,
  scoreImageCandidate,
  scoreInContext,
} from './fieldScoring';

/** A sure status needs a score of 80 or more and no close rival. */
export function confidenceStatus(found: boolean, score: number, rivalled = false): ConfidenceStatus {
  if (!found || score <= 0) return 'missing';
  return score >= 80 && !rivalled ? 'matched' : 'review';
}

// A rival this close to the chosen field (or sure itself) makes the choice unsure.
const CLOSE_RIVAL_GAP = 25;

/** The free candidate that competes closely with a row's field, or null. */
function closeRival(
  row: DraftFieldMapping,
  candidates: readonly XmlFieldCandidate[],
  taken: ReadonlySet<string>,
): XmlFieldCandidate | null {
  if (row.source_field_path === '' || imageTargetIndex(row.target_field) !== null) return null;
  const own = candidates.find((entry) => entry.path === row.source_field_path);
  if (!own) return null;
  const ownScore = scoreInContext(own, row.target_field, candidates);
  let best: XmlFieldCandidate | null = null;
  let bestScore = 0;
  for (const candidate of candidates) {
    if (candidate.path === own.path || taken.has(candidate.path)) continue;
    const score = scoreInContext(candidate, row.target_field, candidates);
    if (score > bestScore) {
      best = candidate;
      bestScore = score;
    }
  }
  if (!best) return null;
  const pricePair =
    row.target_field === 'sale_price' &&
    isPriceField(own.path) &&
    isPriceField(best.path) &&
    isMarkedPriceField(own.path) !== isMarkedPriceField(best.path);
  return pricePair || bestScore >= 80 || ownScore - bestScore <= CLOSE_RIVAL_GAP ? best : null;
}

/**
 * Names each row's close rival (a free field that fits its target almost as well) and keeps
 * "Kesin eşleşme" for rows without one.
 */
export function markRivals(rows: readonly DraftFieldMapping[], candidates: readonly XmlFieldCandidate[]): DraftFieldMapping[] {
  const taken = new Set(rows.map((row) => row.source_field_path).filter((path) => path !== ''));
  return rows.map((row) => {
    if (row.source_field_path === '') return row.rival_field_path ? { ...row, rival_field_path: null } : row;
    const rival = closeRival(row, candidates, taken);
    const found = candidates.some((entry) => entry.path === row.source_field_path);
    return {
      ...row,
      rival_field_path: rival?.path ?? null,
      confidence_status: confidenceStatus(found, row.confidence_score, rival !== null),
    };
  });
}

interface ScoredPair {
  target: number;
  image: boolean;
  candidate: XmlFieldCandidate;
  score: number;
}

/** Orders the pairs: higher score first, then the earlier target, then the shorter path (image targets: by path). */
function comparePairs(a: ScoredPair, b: ScoredPair): number {
  if (b.score !== a.score) return b.score - a.score;
  if (a.target !== b.target) return a.target - b.target;
  if (a.image) {
    return a.candidate.path < b.candidate.path ? -1 : a.candidate.path > b.candidate.path ? 1 : 0;
  }
  return a.candidate.path.length - b.candidate.path.length;
}

/** The option name target that belongs to an option value target, or null. */
const optionNameTarget = (target: string): string | null => {
  const match = /^option_(\d)_value$/.exec(target);
  return match ? `option_${match[1]}_name` : null;
};

/**
 * The first proposal of the template, one row per offered target. Pairs are taken by score,
 * the highest-scoring free target and candidate first; an option value row whose name row has
 * no sure field gets the element's own name as the option name.
 */
export function proposeFieldMappings(
  candidates: readonly XmlFieldCandidate[],
  samples: readonly XmlSampleField[] = [],
): DraftFieldMapping[] {
  const pairs: ScoredPair[] = [];
  targetFieldOptions.forEach((target, index) => {
    const image = imageTargetIndex(target.value) !== null;
    for (const candidate of candidates) {
      const score = scoreInContext(candidate, target.value, candidates, samples);
      if (score > 0) pairs.push({ target: index, image, candidate, score });
    }
  });
  pairs.sort(comparePairs);
  const picks = new Map<number, ScoredPair>();
  const used = new Set<string>();
  for (const pair of pairs) {
    if (picks.has(pair.target) || used.has(pair.candidate.path)) continue;
    picks.set(pair.target, pair);
    used.add(pair.candidate.path);
  }
  const rows = targetFieldOptions.map((target, index): DraftFieldMapping => {
    const pick = picks.get(index) ?? null;
    return {
      ...emptyRow(target.value, target.required),
      source_field_path: pick?.candidate.path ?? '',
      confidence_score: pick?.score ?? 0,
      confidence_status: confidenceStatus(pick !== null, pick?.score ?? 0),
    };
  });
  const named = rows.map((row) => {
    const nameTarget = optionNameTarget(row.target_field);
    if (nameTarget === null || row.source_field_path === '') return null;
    return { nameTarget, name: optionNameOf(row.source_field_path) };
  });
  for (const entry of named) {
    if (entry === null || entry.name === '') continue;
    const at = rows.findIndex((row) => row.target_field === entry.nameTarget);
    const current = rows[at];
    if (current === undefined || current.confidence_status === 'matched') continue;
    rows[at] = { ...emptyRow(entry.nameTarget, current.is_required), default_value: entry.name, confidence_status: 'review' };
  }
  // A GTIN or EAN field is the barcode too when no other field is.
  const barcode = rows.findIndex((row) => row.target_field === 'barcode');
  const gtin = rows.find((row) => row.target_field === 'gtin');
  const barcodeRow = rows[barcode];
  if (barcodeRow && barcodeRow.source_field_path === '' && gtin && gtin.source_field_path !== '') {
    rows[barcode] = { ...barcodeRow, source_field_path: gtin.source_field_path, confidence_score: gtin.confidence_score, confidence_status: 'review' };
  }
  return markRivals(distributeImageFields(rows, candidates), candidates);
}

function isImageLike(candidate: XmlFieldCandidate): boolean {
  return scoreImageCandidate(candidate, imageIndexOf(candidate.name) ?? 1) > 0;
}

/** Spreads the image-like fields over the five image targets by their number. */
export function distributeImageFields(
  rows: readonly DraftFieldMapping[],
  candidates: readonly XmlFieldCandidate[],
): DraftFieldMapping[] {
  const listed = candidates
    .filter(isImageLike)
    .map((candidate) => ({ candidate, index: imageIndexOf(candidate.name) ?? imageIndexOf(candidate.path) }));
  // Unnumbered: the main image before the additional ones ("additional_image_link").
  const unnumbered = (entry: (typeof listed)[number]) =>
    entry.index ?? (containsAny(foldFieldText(entry.candidate.name), ADDITIONAL_IMAGE_WORDS) ? 999 : 998);
  listed.sort((a, b) => {
    const byIndex = unnumbered(a) - unnumbered(b);
    if (byIndex !== 0) return byIndex;
    return a.candidate.path < b.candidate.path ? -1 : a.candidate.path > b.candidate.path ? 1 : 0;
  });
  const imagePaths = new Set(listed.map((entry) => entry.candidate.path));
  const taken = new Set<string>();
  const cleared = (row: DraftFieldMapping): DraftFieldMapping => ({
    ...row,
    source_field_path: '',
    confidence_score: 0,
    confidence_status: 'missing',
  });
  return rows.map((row) => {
    const index = imageTargetIndex(row.target_field);
    if (index === null) {
      if (row.target_field !== 'variant_image_url' && imagePaths.has(row.source_field_path)) return cleared(row);
      return row;
    }
    const pick =
      listed.find((entry) => entry.index === index && !taken.has(entry.candidate.path)) ??
      listed.find((entry) => !taken.has(entry.candidate.path));
    if (!pick) return cleared(row);
    taken.add(pick.candidate.path);
    const score = scoreImageCandidate(pick.candidate, index);
    return { ...row, source_field_path: pick.candidate.path, confidence_score: score, confidence_status: confidenceStatus(true, score) };
  });
}

/** The score and status of a row against the candidate that has its path. */
export function rescoreRow(row: DraftFieldMapping, candidates: readonly XmlFieldCandidate[]): DraftFieldMapping {
  const candidate = candidates.find((entry) => entry.path === row.source_field_path);
  const score = candidate ? scoreInContext(candidate, row.target_field, candidates) : 0;
  return { ...row, confidence_score: score, confidence_status: confidenceStatus(candidate !== undefined, score) };
}

/** The template rebuilt from the stored mappings of a source. */
export function restoreFieldMappings(
  saved: readonly FieldMappingRow[],
  candidates: readonly XmlFieldCandidate[],
): DraftFieldMapping[] {
  const rows = saved.map((mapping) =>
    rescoreRow(
      {
        ...emptyRow(mapping.target_field, mapping.is_required === 1),
        source_field_path: mapping.source_field_path,
        default_value: mapping.default_value ?? '',
      },
      candidates,
    ),
  );
  for (const target of IMAGE_TARGETS) {
    if (!rows.some((row) => row.target_field === target)) rows.push(emptyRow(target, targetRequired(target)));
  }
  return markRivals(distributeImageFields(rows, candidates), candidates);
}
