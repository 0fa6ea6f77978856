// The XML sources' store: the lists, the message line, the import run, the wizard and the
// health report outlive the view. Its links open a source's products in the pool and its
// changes in the price/stock report.

import { createContext, useContext, type ReactNode, type ComponentProps } from 'react';
import { useJobsStore } from '../../components/jobs/JobsStore';
import { SourceListProvider, useLinks, useLocalCatalogLists, useViewPlace } from '../../frame/links';
import type { XmlSourceRow } from '../../api/xmlSources';
import { sourceProductsMessage } from './sourceState';
import { useXmlSources, type XmlSourcesState } from './useXmlSources';
import { useXmlSourceSlots } from './wizard/useXmlSourceSlots';
import type { XmlSources as XmlSourcesView } from './XmlSources';
import { lazyView } from '../../components/lazyView';


const XmlSources = lazyView<ComponentProps<typeof XmlSourcesView>>(() => import('./XmlSources'), 'XmlSources');
interface XmlSourcesStoreValue {
  xml: XmlSourcesState;
  slots: ReturnType<typeof useXmlSourceSlots>['slots'];
  openSourceProducts(source: XmlSourceRow, issueFilter?: string): void;
  showSourceChanges(sourceId: number): void;
}

const XmlSourcesContext = createContext<XmlSourcesStoreValue | null>(null);

export function XmlSourcesStore({ children }: { children: ReactNode }) {
  const links = useLinks();
  const { navigate } = useViewPlace();
  const xml = useXmlSources({
    refreshProducts: links.call.refreshProducts,
    clearSelectedProduct: links.call.clearProductSelection,
    refreshJobs: links.call.refreshJobs,
    clearJobMessage: () => links.call.setJobMessage(null),
  });
  links.provide({ refreshXmlSources: xml.refreshXmlSources, setSourcesMessage: xml.setFormMessage });

  const showSourceChanges = (sourceId: number) => {
    links.call.filterChangesToSource(sourceId);
    navigate('xml-price-stock');
  };
  const openSourceProducts = (source: XmlSourceRow, issueFilter?: string) => {
    links.call.filterProductsToSource(source, issueFilter);
    navigate('products');
    xml.setFormMessage(sourceProductsMessage(source.name, issueFilter));
  };
  const localCatalog = useLocalCatalogLists();
  const { slots } = useXmlSourceSlots({
    xml,
    localCatalog,
    onOpenProducts: openSourceProducts,
    onViewChanges: showSourceChanges,
  });

  return (
    <XmlSourcesContext.Provider value={{ xml, slots, openSourceProducts, showSourceChanges }}>
      <SourceListProvider value={xml.xmlSources}>{children}</SourceListProvider>
    </XmlSourcesContext.Provider>
  );
}

export function XmlSourcesRoute() {
  const store = useContext(XmlSourcesContext);
  const jobs = useJobsStore();
  const { xmlSourcesFocus } = useViewPlace();
  if (!store) throw new Error('XML kaynakları kurulmadı.');
  return (
    <XmlSources
      xml={store.xml}
      onViewChanges={store.showSourceChanges}
      onOpenProducts={store.openSourceProducts}
      jobs={jobs}
      focus={xmlSourcesFocus}
      {...store.slots}
    />
  );
}
