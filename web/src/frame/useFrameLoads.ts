// When the frame starts its loaders: at start-up (after subscribing to the progress
// events), on entering a view, and whenever the database in use takes a new value; and
// the admission of the current view for the profile in use.

import { useEffect, useRef, useState } from 'react';
import type { ProgressPayload } from '../api/events';
import type { OrderImportProgress } from '../api/orders';
import { hasBridge, listen, type Unlisten } from '../bridge';
import {
  ENTRY_LOADS,
  PRIVATE_CATALOG_RELOAD_LOADS,
  PROFILE_RELOAD_LOADS,
  firstLoads,
  firstProfileLoads,
  startLoads,
  type LoaderKey,
} from './loads';
import { RESTRICTED_VIEWS, type createAdmission, type ViewKey } from './navigation';

const MAIN_CATALOG_NOTICE =
  'Bu profil ana katalogdan ürün kullanıyor. XML, kategori, marka ve seçenek yönetimi ana katalog profilinde yapılır.';

export interface FrameLoadOptions {
  loaders: Record<LoaderKey, () => Promise<void>>;
  admission: ReturnType<typeof createAdmission>;
  activeView: ViewKey;
  setActiveView: (view: ViewKey) => void;
  renderedView: ViewKey;
  databasePath: string;
  isCatalogReadOnly: boolean;
  setProfileMessage: (text: string | null) => void;
  /** Runs when the database in use changes after the first one. */
  onProfileChanged: () => void;
  /** Receives every order import progress event, whatever view is shown. */
  onOrderImportProgress: (progress: OrderImportProgress) => void;
}

export function useFrameLoads(options: FrameLoadOptions) {
  const { admission, activeView, setActiveView, renderedView, databasePath, isCatalogReadOnly } = options;
  const optionsRef = useRef(options);
  optionsRef.current = options;
  const [, setPublishedImportProgress] = useState<ProgressPayload | null>(null);

  // Start-up: subscribe to the progress events (the start-up loads follow in the next effect).
  useEffect(() => {
    const subscriptions: Promise<Unlisten | null>[] = [];
    if (hasBridge()) {
      const subscribe = <T,>(event: string, handler: (payload: T) => void) =>
        subscriptions.push(listen<T>(event, handler).catch(() => null));
      subscribe<ProgressPayload>('published-products-import-progress', setPublishedImportProgress);
      subscribe<OrderImportProgress>('marketplace-orders-import-progress', (progress) =>
        optionsRef.current.onOrderImportProgress(progress),
      );
    }
    return () => {
      for (const subscription of subscriptions) void subscription.then((unlisten) => unlisten?.());
    };
  }, []);

  // Entry loads of a view when it becomes the rendered view; the first time together with
  // the start-up loads, each loader once.
  const started = useRef<LoaderKey[] | null>(null);
  useEffect(() => {
    const entry = renderedView === activeView ? (ENTRY_LOADS[renderedView] ?? []) : [];
    if (started.current === null) {
      started.current = firstLoads(entry);
      startLoads(started.current, optionsRef.current.loaders);
      return;
    }
    startLoads(entry, optionsRef.current.loaders);
  }, [renderedView, activeView]);

  // Profile reload whenever the database in use takes a new value.
  const lastDatabasePath = useRef<string | null>(null);
  useEffect(() => {
    if (databasePath === '' || databasePath === lastDatabasePath.current) return;
    const first = lastDatabasePath.current === null;
    lastDatabasePath.current = databasePath;
    const { loaders: current, setProfileMessage, onProfileChanged, isCatalogReadOnly: readOnly } = optionsRef.current;
    if (first) {
      startLoads(firstProfileLoads(started.current ?? [], readOnly), current);
      return;
    }
    setProfileMessage('Aktif profil değişti. Profil verileri yeniden yüklendi.');
    onProfileChanged();
    startLoads(PROFILE_RELOAD_LOADS, current);
    if (!readOnly) startLoads(PRIVATE_CATALOG_RELOAD_LOADS, current);
  }, [databasePath]);

  // View admission: a view the profile may not open gives way to the fallback view.
  useEffect(() => {
    if (admission.isAdmitted(activeView, isCatalogReadOnly)) return;
    setActiveView(admission.fallbackView(isCatalogReadOnly));
    if (isCatalogReadOnly && RESTRICTED_VIEWS.has(activeView)) optionsRef.current.setProfileMessage(MAIN_CATALOG_NOTICE);
  }, [admission, activeView, isCatalogReadOnly, setActiveView]);
}
