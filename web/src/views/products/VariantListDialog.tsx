// The variant list of one product, with an edit button per variant (a profile that reads
// a main catalogue sees "Salt okunur" in its place). It loads its rows whenever it is shown.
// Under a hand-set SKU or barcode stands the feed's differing value; under a barcode, the
// one a marketplace listing knows the variant by, when it is another.

import { Pencil } from 'lucide-react';
import { useEffect, useState } from 'react';
import { call } from '../../api/commands';
import { errorText } from '../../bridge';
import { ClippedText } from '../../components/ClippedText';
import { Dialog } from '../../components/Dialog';
import { formatCount, formatMoney } from '../../format';
import { statusLabel } from './productChoices';
import { variantOptionsText } from './productForms';
import type { ProductListRow, ProductVariantRow } from '../../api/products';

interface Props {
  product: ProductListRow;
  editable: boolean;
  onEdit: (variant: ProductVariantRow) => void;
  onClose: () => void;
}

export function VariantListDialog({ product, editable, onEdit, onClose }: Props) {
  const [rows, setRows] = useState<ProductVariantRow[]>([]);
  const [loading, setLoading] = useState(true);
  const [message, setMessage] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    setLoading(true);
    setMessage(null);
    call('list_product_variants', { productId: product.id })
      .then((answer) => live && setRows(answer))
      .catch((error) => live && setMessage(errorText(error)))
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, [product.id]);

  return (
    <Dialog title="Varyantlar" subtitle={product.name} onCancel={onClose} error={message} className="variant-list-modal">
      {loading ? (
        <p className="empty-row">Varyantlar yükleniyor.</p>
      ) : rows.length === 0 ? (
        message === null && <p className="empty-row">Bu ürün için varyant yok.</p>
      ) : (
        <table className="variant-table">
          <thead>
            <tr>
              <th>Kod</th>
              <th>SKU</th>
              <th>Barkod</th>
              <th>Seçenekler</th>
              <th>Stok</th>
              <th>Fiyat</th>
              <th>Durum</th>
              <th>Aksiyon</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((row) => (
              <tr key={row.id} className="variant-table-row">
                <td>
                  <ClippedText text={row.external_variant_code ?? `#${row.id}`} />
                </td>
                <td>
                  <ClippedText text={row.sku ?? '-'} />
                  {row.feed_sku && <ClippedText as="small" className="variant-code-note" text={`Feed: ${row.feed_sku}`} />}
                </td>
                <td>
                  <ClippedText text={row.barcode ?? '-'} />
                  {row.feed_barcode && (
                    <ClippedText as="small" className="variant-code-note" text={`Feed: ${row.feed_barcode}`} />
                  )}
                  {row.listing_barcodes && (
                    <ClippedText as="small" className="variant-code-note listing" text={`İlan: ${row.listing_barcodes}`} />
                  )}
                </td>
                <td>
                  <span className="text-wrap">{variantOptionsText(row)}</span>
                </td>
                <td>{row.stock_unknown === 1 ? 'Stok bilinmiyor' : formatCount(row.stock_quantity)}</td>
                <td>{formatMoney(row.sale_price, row.currency)}</td>
                <td>{statusLabel(row.status)}</td>
                <td>
                  {editable ? (
                    <button
                      type="button"
                      className="small-action neutral"
                      title="Varyantı düzenle"
                      onClick={() => onEdit(row)}
                    >
                      <Pencil size={14} aria-hidden="true" />
                      Düzenle
                    </button>
                  ) : (
                    <span className="muted-text">Salt okunur</span>
                  )}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </Dialog>
  );
}
