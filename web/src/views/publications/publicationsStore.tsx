// The publication matrix's store: the matrix, its message and the running actions
// outlive the view; the view reloads the matrix and the jobs whenever it is shown.

import { createContext, useContext, useEffect, type ReactNode, type ComponentProps } from 'react';
import { useLinks, useViewPlace } from '../../frame/links';
import type { PublicationMatrix as PublicationMatrixView } from './PublicationMatrix';
import { lazyView } from '../../components/lazyView';
import { usePublications, type PublicationsState } from './usePublications';


const PublicationMatrix = lazyView<ComponentProps<typeof PublicationMatrixView>>(() => import('./PublicationMatrix'), 'PublicationMatrix');
const PublicationsContext = createContext<PublicationsState | null>(null);

export function PublicationsStore({ children }: { children: ReactNode }) {
  const publications = usePublications();
  const { activeView, renderedView } = useViewPlace();
  const links = useLinks();
  const shown = activeView === renderedView && renderedView === 'marketplace-publications';
  const { onRefresh } = publications;
  useEffect(() => {
    if (!shown) return;
    void onRefresh();
    void links.call.refreshJobs();
  }, [shown, onRefresh, links]);
  return <PublicationsContext.Provider value={publications}>{children}</PublicationsContext.Provider>;
}

export function PublicationsRoute() {
  const state = useContext(PublicationsContext);
  const place = useViewPlace();
  if (!state) throw new Error('Yayın yönetimi kurulmadı.');
  return <PublicationMatrix state={state} setActiveView={place.navigate} />;
}
