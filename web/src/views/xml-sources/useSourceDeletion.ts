// Deleting a source (keeping or deleting its products) and deleting only its products,
// each behind its confirmation dialog.

import { useState } from 'react';
import { call } from '../../api/commands';
import type { XmlSourceRow } from '../../api/xmlSources';
import { useDeletionProgress } from '../../components/useDeletionProgress';
import { useSingleFlight } from '../../components/useSingleFlight';
import { formatCount } from '../../format';
import type { SourceActionLink } from './sourceActionLink';

export function useSourceDeletion(link: SourceActionLink) {
  const { setFormMessage, fail, refreshXmlSources, refreshProducts, optionsRef, wizardLink } = link;
  const [pendingDeleteXmlSource, setPendingDeleteXmlSource] = useState<XmlSourceRow | null>(null);
  const [deleteXmlSourceProducts, setDeleteXmlSourceProducts] = useState(false);
  const deletingSource = useSingleFlight();
  const [pendingDeleteXmlSourceProducts, setPendingDeleteXmlSourceProducts] = useState<XmlSourceRow | null>(null);
  const deletingProducts = useSingleFlight();
  const deletion = useDeletionProgress();


  // Deleting a source, keeping or deleting its products.
  const requestDeleteXmlSource = (source: XmlSourceRow) => {
    if (deletingSource.running) return;
    setFormMessage(null);
    setDeleteXmlSourceProducts(false);
    setPendingDeleteXmlSource(source);
  };
  const cancelDeleteXmlSource = () => {
    if (deletingSource.running) return;
    setPendingDeleteXmlSource(null);
    setDeleteXmlSourceProducts(false);
  };
  const confirmDeleteXmlSource = () => {
    const source = pendingDeleteXmlSource;
    if (!source) return Promise.resolve();
    const withProducts = deleteXmlSourceProducts;
    return deletingSource.run(async () => {
      setFormMessage(null);
      try {
        let deletedProducts = 0;
        if (withProducts) {
          deletion.clear();
          const products = await call('delete_products_by_xml_source', {
            request: { xml_source_id: source.id },
          });
          deletedProducts = products.deleted_count;
          optionsRef.current.clearSelectedProduct?.();
          void refreshProducts();
        }
        const deleted = await call('delete_xml_source', {
          request: { id: source.id, delete_products: withProducts },
        });
        wizardLink.current?.forgetSource(source.id);
        setPendingDeleteXmlSource(null);
        setDeleteXmlSourceProducts(false);
        void refreshXmlSources();
        setFormMessage(
          deleted.deleted_count > 0
            ? withProducts
              ? `XML şablonu ve ${formatCount(deletedProducts)} ürün silindi.`
              : 'XML şablonu silindi.'
            : 'XML şablonu bulunamadı.',
        );
      } catch (error) {
        fail(error);
      }
    });
  };

  // Deleting only the products of a source.
  const requestDeleteXmlSourceProducts = (source: XmlSourceRow) => {
    if (deletingProducts.running) return;
    setFormMessage(null);
    setPendingDeleteXmlSourceProducts(source);
  };
  const cancelDeleteXmlSourceProducts = () => {
    if (deletingProducts.running) return;
    setPendingDeleteXmlSourceProducts(null);
  };
  const confirmDeleteXmlSourceProducts = () => {
    const source = pendingDeleteXmlSourceProducts;
    if (!source) return Promise.resolve();
    return deletingProducts.run(async () => {
      setFormMessage(null);
      try {
        deletion.clear();
        const result = await call('delete_products_by_xml_source', {
          request: { xml_source_id: source.id },
        });
        optionsRef.current.clearSelectedProduct?.();
        setPendingDeleteXmlSourceProducts(null);
        void refreshProducts();
        void refreshXmlSources();
        setFormMessage(`${source.name} kaynağına ait ${formatCount(result.deleted_count)} ürün silindi.`);
      } catch (error) {
        fail(error);
      }
    });
  };

  return {
    pendingDeleteXmlSource,
    deleteXmlSourceProducts,
    setDeleteXmlSourceProducts,
    isDeletingXmlSource: deletingSource.running,
    requestDeleteXmlSource,
    cancelDeleteXmlSource,
    confirmDeleteXmlSource,
    pendingDeleteXmlSourceProducts,
    isDeletingXmlSourceProducts: deletingProducts.running,
    /** "{n} / {total} ürün silindi." while a deletion of products runs. */
    deletionProgressText: deletingSource.running || deletingProducts.running ? (deletion.progress?.message ?? null) : null,
    requestDeleteXmlSourceProducts,
    cancelDeleteXmlSourceProducts,
    confirmDeleteXmlSourceProducts,
  };
}
