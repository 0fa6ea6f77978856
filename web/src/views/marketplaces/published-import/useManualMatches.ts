// The manual-match queue's drafts, keyed by row: the candidate text, the chosen variant,
// the product's variants and the saved answer; and the suggestions of local products.

import { useCallback, useEffect, useState } from 'react';
import { call } from '../../../api/commands';
import type { ProductListRow, ProductVariantRow } from '../../../api/products';
import type { PublishedProductManualMatchResult, PublishedProductRow } from '../../../api/publishedImport';
import { errorText } from '../../../bridge';
import { SUGGESTION_LIMIT, candidateProductId, manualMatchRefusal, manualMatchSavedMessage } from './publishedImport';

export interface ManualDraft {
  candidate: string;
  variant: string;
  variants: ProductVariantRow[];
  saved?: PublishedProductManualMatchResult;
}

const EMPTY_DRAFT: ManualDraft = { candidate: '', variant: '', variants: [] };

export interface ManualMatchesState {
  drafts: Record<string, ManualDraft>;
  suggestions: ProductListRow[];
  loadingKey: string | null;
  savingKey: string | null;
  message: string | null;
  messageIsError: boolean;
  draftOf: (key: string) => ManualDraft;
  changeCandidate: (key: string, text: string) => Promise<void>;
  chooseVariant: (key: string, variant: string) => void;
  save: (key: string, item: PublishedProductRow) => Promise<void>;
}

export function useManualMatches(
  accountId: number | null,
  hasQueue: boolean,
  onSaved?: () => void,
): ManualMatchesState {
  const [drafts, setDrafts] = useState<Record<string, ManualDraft>>({});
  const [suggestions, setSuggestions] = useState<ProductListRow[]>([]);
  const [loadingKey, setLoadingKey] = useState<string | null>(null);
  const [savingKey, setSavingKey] = useState<string | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const [messageIsError, setMessageIsError] = useState(false);

  useEffect(() => {
    if (!hasQueue) return;
    let current = true;
    call('list_products', {
      request: { query: null, status: null, marketplace_status: null, xml_source_id: null, issue_filter: null },
    })
      .then((rows) => {
        if (current) setSuggestions(rows.slice(0, SUGGESTION_LIMIT));
      })
      .catch(() => undefined);
    return () => {
      current = false;
    };
  }, [hasQueue]);

  const draftOf = useCallback((key: string) => drafts[key] ?? EMPTY_DRAFT, [drafts]);
  const update = useCallback((key: string, change: Partial<ManualDraft>) => {
    setDrafts((all) => ({ ...all, [key]: { ...(all[key] ?? EMPTY_DRAFT), ...change } }));
  }, []);

  const changeCandidate = useCallback(
    async (key: string, text: string) => {
      update(key, { candidate: text, saved: undefined, variant: '' });
      const productId = candidateProductId(text);
      if (productId === null) {
        update(key, { variants: [] });
        return;
      }
      setLoadingKey(key);
      try {
        const variants = await call('list_product_variants', { productId });
        update(key, { variants, variant: variants.length === 1 ? String(variants[0]!.id) : '' });
      } catch (error) {
        setMessageIsError(true);
        setMessage(`Varyantlar okunamadı: ${errorText(error)}`);
      } finally {
        setLoadingKey((marked) => (marked === key ? null : marked));
      }
    },
    [update],
  );

  const chooseVariant = useCallback((key: string, variant: string) => update(key, { variant }), [update]);

  const save = useCallback(
    async (key: string, item: PublishedProductRow) => {
      if (savingKey !== null) return;
      const draft = drafts[key] ?? EMPTY_DRAFT;
      const refusal = manualMatchRefusal(accountId, draft.candidate, draft.variants, draft.variant);
      const productId = candidateProductId(draft.candidate);
      if (refusal || accountId === null || productId === null) {
        setMessageIsError(true);
        setMessage(refusal);
        return;
      }
      setSavingKey(key);
      setMessageIsError(false);
      setMessage('Manuel eşleştirme kaydediliyor.');
      try {
        const answer = await call('save_published_product_manual_match', {
          request: {
            account_id: accountId,
            marketplace_product_id: item.marketplace_product_id,
            product_main_id: item.product_main_id,
            barcode: item.barcode,
            sku: item.sku,
            local_product_id: productId,
            local_variant_id: draft.variant === '' ? null : Number(draft.variant),
            marketplace_product_name: item.name,
          },
        });
        update(key, { saved: answer });
        setMessage(manualMatchSavedMessage(answer));
        onSaved?.();
      } catch (error) {
        setMessageIsError(true);
        setMessage(`Manuel eşleştirme kaydedilemedi: ${errorText(error)}`);
      } finally {
        setSavingKey(null);
      }
    },
    [accountId, drafts, onSaved, savingKey, update],
  );

  return {
    drafts,
    suggestions,
    loadingKey,
    savingKey,
    message,
    messageIsError,
    draftOf,
    changeCandidate,
    chooseVariant,
    save,
  };
}
