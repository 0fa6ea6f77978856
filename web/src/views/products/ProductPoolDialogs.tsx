// The product pool's dialogs: the delete confirmation and the product, variant and
// variant-list dialogs.

import { ConfirmDialog } from '../../components/ConfirmDialog';
import { ProductDialog } from './ProductDialog';
import { PRODUCT_SAVED_TEXT, VARIANT_SAVED_TEXT, deleteConfirmText } from './productPool';
import type { ProductPoolState } from './useProductPool';
import { VariantDialog } from './VariantDialog';
import { VariantListDialog } from './VariantListDialog';

export function DeleteConfirm({ state, pendingCount }: { state: ProductPoolState; pendingCount: number }) {
  const { message, pendingDelete } = state;
  return (
    <>
      {pendingDelete.length > 0 && (
        <ConfirmDialog
          title="Ürün Sil"
          label="Ürün sil"
          message={
            <>
              <p className="text-wrap">{deleteConfirmText(pendingCount)}</p>
              <p className="text-wrap">
                Bu işlem ürün havuzundaki ürün, varyant, görsel ve pazaryeri hazırlık kayıtlarını kaldırır.
              </p>
              {state.deletionProgress && (
                <p className="text-wrap" role="status" data-testid="pool-deletion-progress">
                  {state.deletionProgress.message}
                </p>
              )}
            </>
          }
          confirmText="Sil"
          busyText="Siliniyor"
          tone="danger"
          busy={state.isDeleting}
          error={message?.text ?? null}
          onConfirm={() => void state.confirmDelete()}
          onCancel={state.cancelDelete}
        />
      )}
    </>
  );
}

export function ProductPoolDialogs({ state, readOnly }: { state: ProductPoolState; readOnly: boolean }) {
  const { dialog, variantListRow } = state;
  return (
    <>
      {dialog?.kind === 'product' && (
        <ProductDialog
          row={dialog.row}
          onClose={state.closeDialog}
          onSaved={(productId) => state.afterSave(productId, PRODUCT_SAVED_TEXT)}
        />
      )}
      {dialog?.kind === 'variant' && (
        <VariantDialog
          product={dialog.row}
          variant={dialog.variant}
          onClose={state.closeDialog}
          onSaved={(productId) => state.afterSave(productId, VARIANT_SAVED_TEXT)}
        />
      )}
      {variantListRow && dialog === null && (
        <VariantListDialog
          product={variantListRow}
          editable={!readOnly}
          onEdit={(variant) => state.openVariantDialog(variantListRow, variant)}
          onClose={state.closeVariantList}
        />
      )}
    </>
  );
}
