// The marketplace accounts held by their store: the account list, the account form (its
// values outlive the view), the message line of every account action, and the save and
// verification of an account.

import { useCallback, useRef, useState } from 'react';
import type { MarketplaceRow } from '../../api/catalogMappings';
import { call } from '../../api/commands';
import type { MarketplaceAccountRow } from '../../api/marketplaceAccounts';
import { errorText } from '../../bridge';
import { EMPTY_CREDENTIALS } from '../../components/credentialsTemplate';
import { credentialsToSend, keptActiveState, savedAccount } from './accountForm';
import {
  START_SETTINGS_FORM,
  TRENDYOL_SETTINGS_DRAFT,
  buildMarketplaceSettingsJson,
  settingsFormValues,
  trendyolSaveValues,
  trendyolSettingsForm,
  type SettingsFormValues,
} from './accountSettings';

export interface AccountMessage {
  text: string;
  tone: 'success' | 'danger';
}

export interface AccountForm {
  editingId: number | null;
  marketplaceId: string;
  name: string;
  credentials: string;
  settings: string;
  isActive: boolean;
  values: SettingsFormValues;
}

const startForm = (marketplaces: readonly MarketplaceRow[]): AccountForm => ({
  editingId: null,
  marketplaceId: marketplaces[0] ? String(marketplaces[0].id) : '',
  name: '',
  credentials: EMPTY_CREDENTIALS,
  settings: '',
  isActive: true,
  values: START_SETTINGS_FORM,
});

const reason = (error: unknown) => (error instanceof Error ? error.message : errorText(error));

/** The account form; the handlers read the form of the moment, also between two renders. */
function useAccountForm(marketplaces: readonly MarketplaceRow[]) {
  const [form, setForm] = useState<AccountForm>(() => startForm(marketplaces));
  const formRef = useRef(form);
  formRef.current = form;
  const marketplacesRef = useRef(marketplaces);
  marketplacesRef.current = marketplaces;

  const updateForm = useCallback((change: Partial<AccountForm>) => {
    formRef.current = { ...formRef.current, ...change };
    setForm(formRef.current);
  }, []);
  const updateValues = useCallback(
    (change: Partial<SettingsFormValues>) => updateForm({ values: { ...formRef.current.values, ...change } }),
    [updateForm],
  );

  return { form, formRef, marketplacesRef, updateForm, updateValues };
}

interface AccountWriteLink {
  formRef: { current: AccountForm };
  marketplacesRef: { current: readonly MarketplaceRow[] };
  accountsRef: { current: MarketplaceAccountRow[] };
  updateForm: (change: Partial<AccountForm>) => void;
  setMarketplaceAccounts: (rows: MarketplaceAccountRow[]) => void;
  setMessage: (message: AccountMessage | null) => void;
  setTestingId: (id: number | null) => void;
  refreshMarketplaceAccounts: () => Promise<void>;
}

/** The save of the form and the verification of its keys. */
function useAccountWrites(link: AccountWriteLink) {
  const { formRef, marketplacesRef, accountsRef, updateForm, setMarketplaceAccounts, setMessage, setTestingId } = link;
  const { refreshMarketplaceAccounts } = link;
  // Saves the form as one account and answers the row it stands for.
  const saveMarketplaceAccountForm = async (active: boolean | null, name: string, verify = false) => {
    const current = formRef.current;
    const marketplaceId = Number(current.marketplaceId) || marketplacesRef.current[0]?.id || 0;
    if (!marketplaceId) throw new Error('Önce pazaryeri seçin.');
    const settings = buildMarketplaceSettingsJson(current.settings, trendyolSaveValues(current.values));
    const rows = await call('save_marketplace_account', {
      request: {
        id: current.editingId,
        marketplace_id: marketplaceId,
        name,
        credentials: credentialsToSend(current.editingId, current.credentials),
        settings,
        is_active: active ?? current.isActive,
        verify,
      },
    });
    setMarketplaceAccounts(rows);
    updateForm({ settings });
    const saved = savedAccount(rows, current.editingId, marketplaceId, name);
    if (!saved) throw new Error('Kaydedilen pazaryeri hesabı bulunamadı.');
    return saved;
  };

  /** Save (new keys tested first), test, and activate on a passed test. The save keeps the account's active state,
   *  so a verification that fails (a refused key, or a marketplace that did not answer)
   *  never turns a working account off; a new account stays off until its test passes. */
  const handleVerifyMarketplaceAccount = async (typedName: string): Promise<MarketplaceAccountRow | null> => {
    setMessage({ text: 'API bilgileri kaydediliyor ve doğrulanıyor.', tone: 'success' });
    try {
      const name = typedName.trim() !== '' ? typedName.trim() : formRef.current.name;
      updateForm({ name });
      const marketplaceId = Number(formRef.current.marketplaceId) || marketplacesRef.current[0]?.id || 0;
      const kept = keptActiveState(formRef.current.editingId, accountsRef.current, marketplaceId);
      // New keys are tested before they are kept: a refused one is not saved at all.
      const saved = await saveMarketplaceAccountForm(kept, name, true);
      setTestingId(saved.id);
      await call('test_marketplace_account', { request: { account_id: saved.id } });
      let rows = await call('list_marketplace_accounts', {});
      if (saved.is_active !== 1) {
        rows = await call('save_marketplace_account', {
          request: {
            id: saved.id,
            marketplace_id: saved.marketplace_id,
            name: saved.name,
            credentials: null,
            settings: saved.settings,
            is_active: true,
          },
        });
      }
      const row = rows.find((r) => r.id === saved.id) ?? saved;
      setMarketplaceAccounts(rows);
      updateForm({
        editingId: row.id,
        marketplaceId: String(row.marketplace_id),
        name: row.name,
        credentials: '',
        settings: row.settings ?? formRef.current.settings,
        isActive: true,
        values: settingsFormValues(row.settings),
      });
      setMessage({ text: 'API bilgileri doğrulandı. Varsayılan ayarları tamamlayın.', tone: 'success' });
      return row;
    } catch (error) {
      // The native texts name the failure and the next step themselves.
      setMessage({ text: reason(error), tone: 'danger' });
      await refreshMarketplaceAccounts();
      return null;
    } finally {
      setTestingId(null);
    }
  };

  const handleSaveMarketplaceAccount = async () => {
    setMessage(null);
    const wasEditing = formRef.current.editingId !== null;
    try {
      // The form keeps editing the saved account, so a second save updates it again
      // instead of sending a new account without a name.
      const saved = await saveMarketplaceAccountForm(null, formRef.current.name);
      updateForm({ editingId: saved.id, name: saved.name });
      setMessage({ text: wasEditing ? 'Pazaryeri hesabı güncellendi.' : 'Pazaryeri hesabı kaydedildi.', tone: 'success' });
    } catch (error) {
      setMessage({ text: reason(error), tone: 'danger' });
    }
  };

  return { handleVerifyMarketplaceAccount, handleSaveMarketplaceAccount };
}

export function useMarketplaceAccounts(marketplaces: readonly MarketplaceRow[]) {
  const [marketplaceAccounts, setMarketplaceAccounts] = useState<MarketplaceAccountRow[]>([]);
  const [accountMessage, setMessage] = useState<AccountMessage | null>(null);
  const [testingMarketplaceAccountId, setTestingId] = useState<number | null>(null);
  const { form, formRef, marketplacesRef, updateForm, updateValues } = useAccountForm(marketplaces);
  const accountsRef = useRef(marketplaceAccounts);
  accountsRef.current = marketplaceAccounts;

  const refreshMarketplaceAccounts = useCallback(async () => {
    try {
      setMarketplaceAccounts(await call('list_marketplace_accounts', {}));
    } catch {
      setMarketplaceAccounts([]);
    }
    const first = marketplacesRef.current[0];
    if (formRef.current.marketplaceId === '' && first) updateForm({ marketplaceId: String(first.id) });
  }, [formRef, marketplacesRef, updateForm]);

  const resetMarketplaceAccountForm = useCallback(() => {
    updateForm(startForm(marketplacesRef.current));
    setMessage(null);
    setTestingId(null);
  }, [marketplacesRef, updateForm]);

  const handleEditMarketplaceAccount = useCallback(
    (row: MarketplaceAccountRow) => {
      updateForm({
        editingId: row.id,
        marketplaceId: String(row.marketplace_id),
        name: row.name,
        credentials: '',
        settings: row.settings ?? '{}',
        isActive: row.is_active === 1,
        values: settingsFormValues(row.settings),
      });
      setMessage({ text: `Düzenleniyor: ${row.name}`, tone: 'success' });
    },
    [updateForm],
  );

  const applyTrendyolMarketplaceDefaults = useCallback(() => {
    updateForm({ credentials: EMPTY_CREDENTIALS, settings: TRENDYOL_SETTINGS_DRAFT, values: trendyolSettingsForm() });
    setMessage({ text: 'Trendyol canlı ürün, fiyat/stok ve toplu işlem ayar taslağı uygulandı.', tone: 'success' });
  }, [updateForm]);

  const writes = useAccountWrites({
    formRef,
    marketplacesRef,
    accountsRef,
    updateForm,
    setMarketplaceAccounts,
    setMessage,
    setTestingId,
    refreshMarketplaceAccounts,
  });

  return {
    marketplaceAccounts,
    accountMessage,
    form,
    updateForm,
    updateValues,
    testingMarketplaceAccountId,
    refreshMarketplaceAccounts,
    resetMarketplaceAccountForm,
    handleEditMarketplaceAccount,
    applyTrendyolMarketplaceDefaults,
    ...writes,
  };
}

export type MarketplaceAccountsState = ReturnType<typeof useMarketplaceAccounts>;
