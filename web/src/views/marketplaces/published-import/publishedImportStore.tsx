// The import's store: counts, the last result and progress outlive the tab and the view.

import { createContext, useContext, type ReactNode } from 'react';
import { useLinks } from '../../../frame/links';
import { usePublishedImport, type PublishedImportState } from './usePublishedImport';

const PublishedImportContext = createContext<PublishedImportState | null>(null);

export function PublishedImportStore({ children }: { children: ReactNode }) {
  const state = usePublishedImport();
  useLinks().provide({ resetPublishedImport: state.reset });
  return <PublishedImportContext.Provider value={state}>{children}</PublishedImportContext.Provider>;
}

export function usePublishedImportStore(): PublishedImportState {
  const state = useContext(PublishedImportContext);
  if (!state) throw new Error('Yayındaki ürün aktarımı kurulmadı.');
  return state;
}
