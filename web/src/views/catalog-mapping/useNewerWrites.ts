// The order of the catalogue mapping's saves and loads: a save's answer is newer than any
// load that started before it, so such a load keeps the saved list as the save left it.

import { useCallback, useRef, type Dispatch, type SetStateAction } from 'react';
import type { MarketplaceData } from './mappingTypes';

export function useNewerWrites(setData: Dispatch<SetStateAction<MarketplaceData>>) {
  const writeSeq = useRef(0);
  const lastWrite = useRef<Partial<Record<keyof MarketplaceData, number>>>({});
  const storeSaved = useCallback(<K extends keyof MarketplaceData>(key: K, rows: MarketplaceData[K]) => {
    lastWrite.current[key] = ++writeSeq.current;
    setData((d) => ({ ...d, [key]: rows }));
  }, [setData]);
  const keepNewerWrites = useCallback((loaded: MarketplaceData, startedAt: number, current: MarketplaceData): MarketplaceData => {
    const merged = { ...loaded };
    for (const key of Object.keys(lastWrite.current) as (keyof MarketplaceData)[]) {
      if ((lastWrite.current[key] ?? 0) > startedAt) (merged as Record<string, unknown>)[key] = current[key];
    }
    return merged;
  }, []);

  return { writeSeq, storeSaved, keepNewerWrites };
}
