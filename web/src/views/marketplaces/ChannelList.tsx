// The channel list: the profile's counters, its scope, the operations summary and one
// card per marketplace channel.

import type { MarketplaceAccountRow } from '../../api/marketplaceAccounts';
import { ClippedText } from '../../components/ClippedText';
import { formatCount } from '../../format';
import {
  CHANNELS,
  KEY_NOT_FOUND_TEXT,
  anyKeyNotFound,
  channelCard,
  channelCounts,
  missingDefaults,
  type ChannelCard,
} from './channels';

interface Props {
  accounts: readonly MarketplaceAccountRow[];
  trendyolAccount: MarketplaceAccountRow | null;
  verified: boolean;
  profileName: string;
  profileCode: string;
  onOpenTrendyol: () => void;
}

function Counter({ label, value, note }: { label: string; value: number; note: string }) {
  return (
    <div className="metric-card">
      <span>{label}</span>
      <strong>{formatCount(value)}</strong>
      <small className="text-wrap">{note}</small>
    </div>
  );
}

function OperationCard({ label, value, detail, tone }: { label: string; value: string; detail: string; tone: string }) {
  return (
    <div className={`marketplace-operation-card ${tone}`}>
      <span>{label}</span>
      <strong>{value}</strong>
      <small className="text-wrap">{detail}</small>
    </div>
  );
}

function Card({ card, onOpen }: { card: ChannelCard; onOpen: () => void }) {
  const { channel } = card;
  return (
    <article
      className={`marketplace-card-box ${card.state}${card.refusal ? ' refused' : ''}`}
      aria-label={channel.name}
      data-testid={`channel-${channel.code}`}
    >
      <div className="marketplace-card-head">
        <span className={`marketplace-logo marketplace-logo-${channel.code}`} aria-hidden="true">
          {channel.shortName}
        </span>
        <div className="marketplace-card-title">
          <ClippedText as="strong" text={channel.name} />
          <small className="text-wrap">{channel.description}</small>
        </div>
        <span className={`status-pill marketplace-card-status ${card.statusTone}`}>{card.status}</span>
      </div>
      <div className="marketplace-module-chips">
        {channel.modules.map((module) => (
          <span key={module}>{module}</span>
        ))}
      </div>
      {card.refusal && (
        <p className="marketplace-card-refusal text-wrap" data-testid={`channel-${channel.code}-refusal`}>
          {card.refusal}
        </p>
      )}
      <div className="marketplace-card-readiness">
        <span>Hazırlık</span>
        <span>
          {card.done}/{card.total}
        </span>
        <progress max={card.total || 1} value={card.total === 0 ? 0 : card.done} aria-label={`${channel.name} hazırlık`} />
      </div>
      <button type="button" className="small-action" disabled={!card.buttonEnabled} onClick={onOpen}>
        {card.button}
      </button>
    </article>
  );
}

export function ChannelList({ accounts, trendyolAccount, verified, profileName, profileCode, onOpenTrendyol }: Props) {
  const { connected, verified: verifiedChannels } = channelCounts(accounts);
  const missing = missingDefaults(trendyolAccount);
  const keysNotFound = anyKeyNotFound(accounts);
  const keyNote = keysNotFound ? KEY_NOT_FOUND_TEXT : 'API bilgisi anahtarlıkta kayıtlı';
  return (
    <>
      <section className="metrics-grid" aria-label="Pazaryeri metrikleri">
        <Counter label="Aktif Pazaryeri" value={verifiedChannels} note="Bu profilde doğrulanmış bağlantı" />
        <Counter label="Bağlı Pazaryeri" value={connected} note={keyNote} />
        <Counter
          label="Trendyol"
          value={verified ? 1 : 0}
          note={verified ? 'Bu profilde aktif yönetiliyor' : 'API doğrulaması bekliyor'}
        />
      </section>
      <section className="panel marketplace-profile-context" aria-label="Aktif profil pazaryeri kapsamı">
        <div>
          <span className="section-kicker">Aktif profil</span>
          <ClippedText as="strong" text={profileName} />
          <p className="text-wrap">
            Bu ekranda eklenen hesaplar, yayındaki ürün içeri alma ve eşleştirme kayıtları sadece bu profilin yerel
            veritabanında tutulur; API anahtarları bu bilgisayarın anahtarlığında saklanır.
          </p>
        </div>
        <div>
          <span className="section-kicker">Profil kodu</span>
          <ClippedText as="strong" text={profileCode} />
          <p className="text-wrap">Profil değiştirmek için Ayarlar ekranını kullanın.</p>
        </div>
      </section>
      <section className="panel marketplace-operations-summary" aria-label="Profil pazaryeri operasyon özeti">
        <span className="section-kicker">Profil operasyon özeti</span>
        <h2 className="text-wrap">{profileName} pazaryeri durumu</h2>
        <p className="text-wrap">Bağlantı, doğrulama, varsayılan ayarlar ve içeri alma hazırlığını bu profilde takip edin.</p>
        <div className="marketplace-operation-grid">
          <OperationCard
            label="Bağlı pazaryeri"
            value={formatCount(connected)}
            detail={
              keysNotFound
                ? `${KEY_NOT_FOUND_TEXT}.`
                : connected > 0
                  ? 'API bilgisi anahtarlıkta kayıtlı.'
                  : 'Bu profilde kayıtlı API bilgisi yok.'
            }
            tone={keysNotFound ? 'danger' : connected > 0 ? 'ready' : 'warning'}
          />
          <OperationCard
            label="Doğrulanmış pazaryeri"
            value={formatCount(verifiedChannels)}
            detail={verifiedChannels > 0 ? 'Yönetim sekmeleri aktif kullanılabilir.' : 'API doğrulanmadan sekmeler kilitli kalır.'}
            tone={verifiedChannels > 0 ? 'ready' : 'danger'}
          />
          <OperationCard
            label="Eksik varsayılan"
            value={formatCount(missing.length)}
            detail={missing.length > 0 ? missing.join(', ') : 'Trendyol varsayılanları tamamlandı.'}
            tone={missing.length > 0 ? 'warning' : 'ready'}
          />
          <OperationCard
            label="Yayındaki ürün"
            value="-"
            detail="İçeri alma sekmesinde sayım yapılınca görünür."
            tone="neutral"
          />
        </div>
      </section>
      <section className="marketplace-channel-grid" aria-label="Pazaryeri kanalları">
        {CHANNELS.map((channel) => (
          <Card key={channel.code} card={channelCard(channel, accounts, verified)} onOpen={onOpenTrendyol} />
        ))}
      </section>
    </>
  );
}
