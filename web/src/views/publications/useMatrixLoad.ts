// The matrix's page as the native side answers it for the search, the status and
// marketplace filters and the page's place: every figure comes with it, counted over
// every product the search finds.

import { useCallback, useRef, useState } from 'react';
import { call } from '../../api/commands';
import type { MarketplacePublicationMatrix, PublicationStatusFilter } from '../../api/listings';
import { errorText } from '../../bridge';
import { MATRIX_PAGE_SIZE } from './matrixWindow';

export interface MatrixPlace {
  query: string;
  status: PublicationStatusFilter;
  /** A marketplace's id as text, or `all`. */
  marketplace: string;
  offset: number;
}

const FIRST_PLACE: MatrixPlace = { query: '', status: 'all', marketplace: 'all', offset: 0 };

export function useMatrixLoad(setMessage: (text: string | null) => void) {
  const [matrix, setMatrix] = useState<MarketplacePublicationMatrix | null>(null);
  const [isLoading, setIsLoading] = useState(false);
  const [place, setPlaceState] = useState<MatrixPlace>(FIRST_PLACE);
  const placeRef = useRef(place);
  const matrixLoad = useRef(0);

  const load = useCallback(
    async (clearMessage: boolean, at: MatrixPlace = placeRef.current) => {
      const current = ++matrixLoad.current;
      setIsLoading(true);
      if (clearMessage) setMessage(null);
      try {
        const answer = await call('list_marketplace_publication_matrix', {
          request: {
            query: at.query.trim() === '' ? null : at.query.trim(),
            status: at.status,
            marketplace_id: at.marketplace === 'all' ? null : Number(at.marketplace),
            offset: at.offset,
            limit: MATRIX_PAGE_SIZE,
          },
        });
        if (current !== matrixLoad.current) return;
        setMatrix(answer);
      } catch (error) {
        if (current !== matrixLoad.current) return;
        setMatrix(null);
        setMessage(`Yayın yönetimi verileri okunamadı: ${errorText(error)}`);
      }
      setIsLoading(false);
    },
    [setMessage],
  );

  /** Moves to another search, filter or page and loads it; a new search or filter starts at the first page. */
  const setPlace = useCallback(
    (change: Partial<MatrixPlace>) => {
      const next = { ...placeRef.current, offset: 0, ...change };
      placeRef.current = next;
      setPlaceState(next);
      void load(false, next);
    },
    [load],
  );

  /** The user's reload: the same place, its message cleared. */
  const onRefresh = useCallback(() => load(true), [load]);
  /** The reload after an action: its message stays. */
  const reload = useCallback(() => load(false), [load]);

  return { matrix, isLoading, place, setPlace, onRefresh, reload };
}
