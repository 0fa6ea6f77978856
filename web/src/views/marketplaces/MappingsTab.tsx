// The mappings tab: the lasting links between Trendyol listings and local products or
// variants of the account, with their removal.

import { RefreshCw } from 'lucide-react';
import { useCallback, useEffect, useState } from 'react';
import { call } from '../../api/commands';
import type { MarketplaceVariantLinkRow } from '../../api/marketplaceAccounts';
import { errorText } from '../../bridge';
import { ClippedText } from '../../components/ClippedText';
import { formatCount, formatDateTime } from '../../format';
import { linkTexts } from './marketplaces';

export function MappingsTab({ accountId }: { accountId: number | null }) {
  const [links, setLinks] = useState<MarketplaceVariantLinkRow[]>([]);
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<{ text: string; tone: 'success' | 'danger' } | null>(null);

  const loadLinks = useCallback(async (id: number | null) => {
    if (id === null) {
      setLinks([]);
      return;
    }
    setBusy(true);
    setMessage(null);
    try {
      setLinks(await call('list_marketplace_variant_links', { request: { account_id: id } }));
    } catch (error) {
      setMessage({ text: `Eşleştirmeler okunamadı: ${errorText(error)}`, tone: 'danger' });
    } finally {
      setBusy(false);
    }
  }, []);

  useEffect(() => {
    if (accountId !== null) void loadLinks(accountId);
  }, [accountId, loadLinks]);

  const remove = async (id: number) => {
    setBusy(true);
    setMessage({ text: 'Eşleştirme siliniyor.', tone: 'success' });
    try {
      setLinks(await call('delete_marketplace_variant_link', { request: { id } }));
      setMessage({ text: 'Eşleştirme silindi.', tone: 'success' });
    } catch (error) {
      setMessage({ text: `Eşleştirme silinemedi: ${errorText(error)}`, tone: 'danger' });
    } finally {
      setBusy(false);
    }
  };

  const manual = links.filter((l) => l.match_source === 'manual').length;
  const active = links.filter((l) => l.status === 'active').length;

  return (
    <section className="panel marketplace-workflow-panel" aria-label="Pazaryeri Eşleştirmeleri">
      <div className="panel-header">
        <div>
          <h2>Pazaryeri Eşleştirmeleri</h2>
          <p className="text-wrap">
            Trendyol ilanları ile Velmora ürün/varyant kayıtları arasındaki kalıcı bağlantıları yönetin.
          </p>
        </div>
        <button type="button" className="ghost-action" disabled={busy} onClick={() => void loadLinks(accountId)}>
          <RefreshCw size={16} className={busy ? 'spin' : undefined} aria-hidden="true" /> Yenile
        </button>
      </div>
      <div className="metrics-grid">
        <div className="metric-card">
          <span>Toplam bağlantı</span>
          <strong>{formatCount(links.length)}</strong>
        </div>
        <div className="metric-card">
          <span>Manuel bağ</span>
          <strong>{formatCount(manual)}</strong>
        </div>
        <div className="metric-card">
          <span>Aktif</span>
          <strong>{formatCount(active)}</strong>
        </div>
      </div>
      {message && (
        <div className={`inline-message text-wrap${message.tone === 'danger' ? ' danger' : ''}`} role={message.tone === 'danger' ? 'alert' : 'status'}>
          {message.text}
        </div>
      )}
      {links.length === 0 ? (
        <div className="empty-row">
          <strong>Henüz kalıcı pazaryeri bağlantısı yok.</strong>
          <p className="text-wrap">
            Yayındaki ürünleri içeri alma ekranında otomatik eşleşmeyen Trendyol ürünlerini local ürün/varyant ile
            bağladığınızda burada listelenecek.
          </p>
        </div>
      ) : (
        links.map((link) => {
          const texts = linkTexts(link);
          return (
            <div key={link.id} className="marketplace-link-row">
              <div>
                <span className="section-kicker">Trendyol ilanı</span>
                <ClippedText as="strong" text={texts.listing} />
                <ClippedText as="small" text={texts.codes} />
              </div>
              <span aria-hidden="true">→</span>
              <div>
                <span className="section-kicker">Velmora bağlantısı</span>
                <ClippedText as="strong" text={link.local_product_name} />
                <ClippedText as="small" text={texts.local} />
              </div>
              <div>
                <strong>{texts.source}</strong>
                <small>{formatDateTime(link.updated_at)}</small>
              </div>
              <button type="button" className="small-action danger" disabled={busy} onClick={() => void remove(link.id)}>
                Bağı Sil
              </button>
            </div>
          );
        })
      )}
    </section>
  );
}
