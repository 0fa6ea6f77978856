// The product pool's store: the rows, the pool's own filters and the selection outlive the
// view. It answers the other views' requests to reload, to clear the selection or the
// filters, and to narrow the pool to one XML source.

import { createContext, useContext, useEffect, type ReactNode, type ComponentProps } from 'react';
import { useJobsStore } from '../../components/jobs/JobsStore';
import { useProductFilters } from '../../components/productFilters';
import type { FocusRequest } from '../../frame/navigation';
import { ProductCountErrorProvider, ProductListProvider, useLinks, useLocalCatalogLists, useViewPlace } from '../../frame/links';
import type { ManualProduct as ManualProductView } from './ManualProduct';
import type { ProductPool as ProductPoolView } from './ProductPool';
import { lazyView } from '../../components/lazyView';
import { useProducts, type ProductsState } from './useProducts';


const ProductPool = lazyView<ComponentProps<typeof ProductPoolView>>(() => import('./ProductPool'), 'ProductPool');
const ManualProduct = lazyView<ComponentProps<typeof ManualProductView>>(() => import('./ManualProduct'), 'ManualProduct');
const ProductsContext = createContext<ProductsState | null>(null);

export function ProductsStore({ children }: { children: ReactNode }) {
  const filters = useProductFilters();
  const pool = useProducts(filters.productSearch, filters.productStatus);
  const links = useLinks();
  const { activeView, renderedView } = useViewPlace();
  const focusProductPool = (request: FocusRequest) => {
    pool.setDashboardFocus(request);
    pool.setProductXmlSourceFilter(null);
    pool.setProductIssueFilter(null);
    pool.setProductMarketplaceFilter('');
    filters.setProductSearch('');
    filters.setProductStatus('');
  };
  links.provide({
    refreshProducts: pool.refreshProducts,
    clearProductSelection: pool.clearSelection,
    focusProductPool,
    openProductForEdit: (productId) => {
      pool.handleSelectProduct(productId);
      pool.setProductEditRequestId(productId);
      filters.setProductSearch('');
      filters.setProductStatus('');
    },
    filterProductsToSource: (source, issueFilter) => {
      pool.setProductXmlSourceFilter({ id: source.id, name: source.name, supplier_name: source.supplier_name });
      pool.setProductIssueFilter(issueFilter ?? null);
      filters.setProductSearch('');
      filters.setProductStatus('');
      pool.setProductMarketplaceFilter('');
    },
  });

  // The pool views reload the products and the local catalogue lists on entry and on
  // every change of a product filter (which gives refreshProducts a new identity).
  const poolViewShown = renderedView === activeView && (renderedView === 'products' || renderedView === 'manual-product');
  const { refreshProducts } = pool;
  useEffect(() => {
    if (!poolViewShown) return;
    void refreshProducts({ joinPending: true });
    void links.call.refreshLocalCatalogs({ joinPending: true });
  }, [poolViewShown, renderedView, refreshProducts, links]);

  return (
    <ProductsContext.Provider value={pool}>
      <ProductListProvider value={pool.products}>
        <ProductCountErrorProvider value={pool.productsError ?? pool.totalsError}>{children}</ProductCountErrorProvider>
      </ProductListProvider>
    </ProductsContext.Provider>
  );
}

function useProductsStore(): ProductsState {
  const pool = useContext(ProductsContext);
  if (!pool) throw new Error('Ürün havuzu kurulmadı.');
  return pool;
}

export function ProductPoolRoute() {
  const pool = useProductsStore();
  const filters = useProductFilters();
  const place = useViewPlace();
  const { jobs, refreshJobs } = useJobsStore();
  return (
    <ProductPool
      pool={pool}
      productSearch={filters.productSearch}
      productStatus={filters.productStatus}
      setProductSearch={filters.setProductSearch}
      setProductStatus={filters.setProductStatus}
      isCatalogReadOnly={place.isCatalogReadOnly}
      setActiveView={place.navigate}
      jobs={jobs}
      refreshJobs={refreshJobs}
    />
  );
}

export function ManualProductRoute() {
  const pool = useProductsStore();
  const lists = useLocalCatalogLists();
  const links = useLinks();
  const place = useViewPlace();
  return (
    <ManualProduct
      localBrands={lists.localBrands}
      localCategories={lists.localCategories}
      refreshProducts={pool.refreshProducts}
      refreshLocalCatalogs={links.call.refreshLocalCatalogs}
      handleSelectProduct={pool.handleSelectProduct}
      setActiveView={place.navigate}
    />
  );
}
