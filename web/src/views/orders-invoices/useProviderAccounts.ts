// The invoice provider accounts and their form: the list, the form's draft, and the save
// (one at a time), edit and reset of an account, with their outcome on the message line.

import { useCallback, useRef, useState, type FormEvent } from 'react';
import { call } from '../../api/commands';
import type { InvoiceProviderAccount } from '../../api/orders';
import { errorText } from '../../bridge';
import { EMPTY_PROVIDER_FORM, providerFormOf, providerSaveRequest, type ProviderForm } from './ordersInvoices';

export function useProviderAccounts(
  setMessage: (text: string | null, tone?: 'success' | 'danger') => void,
  refreshOrdersInvoices: () => Promise<void>,
) {
  const [invoiceProviderAccounts, setInvoiceProviderAccounts] = useState<InvoiceProviderAccount[]>([]);
  const [providerForm, setProviderForm] = useState<ProviderForm>(EMPTY_PROVIDER_FORM);
  const saving = useRef(false);

  const refreshInvoiceProviderAccounts = useCallback(async () => {
    try {
      setInvoiceProviderAccounts(await call('list_invoice_provider_accounts', {}));
    } catch {
      setInvoiceProviderAccounts([]);
    }
  }, []);

  const handleSaveInvoiceProviderAccount = async (event: FormEvent) => {
    event.preventDefault();
    if (saving.current) return;
    saving.current = true;
    setMessage(null);
    const editing = providerForm.editingId !== null;
    try {
      setInvoiceProviderAccounts(
        await call('save_invoice_provider_account', { request: providerSaveRequest(providerForm) }),
      );
      setProviderForm(EMPTY_PROVIDER_FORM);
      await refreshOrdersInvoices();
      setMessage(editing ? 'Fatura sağlayıcı hesabı güncellendi.' : 'Fatura sağlayıcı hesabı kaydedildi.');
    } catch (error) {
      setMessage(errorText(error), 'danger');
    } finally {
      saving.current = false;
    }
  };

  const handleEditInvoiceProviderAccount = (account: InvoiceProviderAccount) => {
    setProviderForm(providerFormOf(account));
    setMessage(`Düzenleniyor: ${account.name}`);
  };

  const resetInvoiceProviderAccountForm = () => setProviderForm(EMPTY_PROVIDER_FORM);

  const updateProviderForm = (change: Partial<ProviderForm>) => setProviderForm((form) => ({ ...form, ...change }));

  return {
    invoiceProviderAccounts,
    providerForm,
    updateProviderForm,
    refreshInvoiceProviderAccounts,
    handleSaveInvoiceProviderAccount,
    handleEditInvoiceProviderAccount,
    resetInvoiceProviderAccountForm,
  };
}
