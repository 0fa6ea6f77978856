// The marketplace accounts view: the channel list, and the Trendyol management with its
// tabs. Every tab but the connection opens only while the account is verified.

import { useEffect, useRef, useState } from 'react';
import type { MarketplaceRow } from '../../api/catalogMappings';
import { ChannelList } from './ChannelList';
import { ConnectionForm } from './ConnectionForm';
import { DefaultsForm } from './DefaultsForm';
import { PLUGGED_TABS } from './managementTabs';
import { MappingsTab } from './MappingsTab';
import { formMarketplace } from './accountForm';
import { savedSellerNumber } from './accountSettings';
import { channelAccount, isVerified, keyRefusalText } from './channels';
import { MANAGEMENT_TABS, openingTab, type ManagementTab } from './marketplaces';
import type { MarketplaceAccountsState } from './useMarketplaceAccounts';
import './marketplaces.css';

interface Props {
  accounts: MarketplaceAccountsState;
  marketplaces: readonly MarketplaceRow[];
  profileName: string | null;
  profileCode: string | null;
  /** A tab another view asked to open, once per token. */
  askedTab?: { tab: ManagementTab; token: number } | null;
}

export function Marketplaces({ accounts, marketplaces, profileName, profileCode, askedTab = null }: Props) {
  const management = useTrendyolManagement(accounts, marketplaces, askedTab);
  const { tab, setTab, trendyolMarketplace, trendyolAccount, verified, keyRefusal, managing } = management;
  const name = profileName ?? 'Ana Profil';
  const formIsTrendyol = formMarketplace(accounts.form.marketplaceId, marketplaces)?.code === 'trendyol';
  const message = accounts.accountMessage;
  const messageLine = message && <AccountMessage message={message} />;

  if (!managing) {
    return (
      <>
        <header className="topbar">
          <div>
            <h1>Pazaryerleri</h1>
            <p className="text-wrap">
              API bağlantılarını kurun, yetkileri açın ve hesapların çalışma durumunu takip edin.
            </p>
          </div>
          <button type="button" className="ghost-action" onClick={() => void accounts.refreshMarketplaceAccounts()}>
            Yenile
          </button>
        </header>
        {messageLine}
        <ChannelList
          accounts={accounts.marketplaceAccounts}
          trendyolAccount={trendyolAccount}
          verified={verified}
          profileName={name}
          profileCode={profileCode ?? 'default'}
          onOpenTrendyol={() => management.openTrendyolManagement('connection')}
        />
      </>
    );
  }

  return (
    <>
      <header className="topbar">
        <div>
          <h1>Trendyol Yönetimi</h1>
          <p className="text-wrap">
            Trendyol API bağlantısını doğrulayın, varsayılanları tamamlayın ve yönetim adımlarına geçin.
          </p>
        </div>
        <button type="button" className="ghost-action" onClick={management.closeChannel}>
          Pazaryerlerine Dön
        </button>
      </header>
      {tab !== 'connection' && messageLine}
      <ManagementContext profileName={name} verified={verified} keyRefusal={keyRefusal} />
      {tab === 'connection' && (
        <ConnectionForm
          accounts={accounts}
          trendyolAccount={trendyolAccount}
          verified={verified}
          sellerNumber={management.sellerNumber}
          setSellerNumber={management.setSellerNumber}
          message={messageLine}
          onSubmit={(typedName) => void management.verify(typedName)}
        />
      )}
      <ManagementTabsNav tab={tab} verified={verified} onChoose={setTab} />
      <ManagementTabBody
        tab={tab}
        accounts={accounts}
        canSaveDefaults={formIsTrendyol && marketplaces.length > 0}
        accountId={trendyolAccount?.id ?? null}
        marketplaceId={trendyolMarketplace?.id ?? null}
        verified={verified}
        openDefaults={() => management.openTrendyolManagement('defaults')}
      />
    </>
  );
}

/** Which channel is open, its tab and seller number, and the verification that unlocks the tabs. */
function useTrendyolManagement(
  accounts: MarketplaceAccountsState,
  marketplaces: readonly MarketplaceRow[],
  askedTab: Props['askedTab'],
) {
  const [tab, setTab] = useState<ManagementTab>('connection');
  const [openedChannel, setOpenedChannel] = useState<string | null>(null);
  const [setup, setSetup] = useState(false);
  const [verifiedId, setVerifiedId] = useState<number | null>(null);
  const [sellerNumber, setSellerNumber] = useState('');

  const trendyolMarketplace = marketplaces.find((m) => m.code === 'trendyol') ?? null;
  const trendyolAccount = channelAccount(accounts.marketplaceAccounts, 'trendyol');
  const verified = isVerified(trendyolAccount, verifiedId);
  const keyRefusal = verified ? keyRefusalText(trendyolAccount, 'Trendyol') : null;
  const managing = openedChannel === 'trendyol' && (setup || verified);

  const openTrendyolManagement = (asked: ManagementTab) => {
    setOpenedChannel('trendyol');
    setSellerNumber(savedSellerNumber(trendyolAccount));
    if (trendyolAccount) {
      accounts.handleEditMarketplaceAccount(trendyolAccount);
    } else {
      if (trendyolMarketplace) accounts.updateForm({ marketplaceId: String(trendyolMarketplace.id) });
      if (accounts.form.name.trim() === '') accounts.updateForm({ name: 'Trendyol Mağazası' });
      accounts.applyTrendyolMarketplaceDefaults();
    }
    setSetup(!verified);
    setTab(openingTab(verified, asked));
  };
  // Another view's request for a tab opens the management on it, once per request.
  const handledToken = useRef(0);
  useEffect(() => {
    if (!askedTab || askedTab.token === handledToken.current) return;
    handledToken.current = askedTab.token;
    openTrendyolManagement(askedTab.tab);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [askedTab]);
  const closeChannel = () => {
    setOpenedChannel(null);
    setSetup(false);
    setTab('connection');
    setSellerNumber('');
  };
  const verify = async (typedName: string) => {
    const row = await accounts.handleVerifyMarketplaceAccount(typedName);
    if (!row) {
      setSetup(true);
      return;
    }
    setVerifiedId(row.id);
    // The field shows the number that was saved, not a blank one.
    setSellerNumber(savedSellerNumber(row));
    setOpenedChannel(row.marketplace_code);
    setSetup(false);
    setTab('defaults');
  };

  return {
    tab,
    setTab,
    sellerNumber,
    setSellerNumber,
    trendyolMarketplace,
    trendyolAccount,
    verified,
    keyRefusal,
    managing,
    openTrendyolManagement,
    closeChannel,
    verify,
  };
}

function AccountMessage({ message }: { message: NonNullable<MarketplaceAccountsState['accountMessage']> }) {
  return (
    <div
      className={`inline-message text-wrap${message.tone === 'danger' ? ' danger' : ''}`}
      role={message.tone === 'danger' ? 'alert' : 'status'}
      data-testid="account-message"
    >
      {message.text}
    </div>
  );
}

/** The managed profile and the account's state above the tabs. */
function ManagementContext({
  profileName: name,
  verified,
  keyRefusal,
}: {
  profileName: string;
  verified: boolean;
  keyRefusal: string | null;
}) {
  return (
    <section className="panel marketplace-detail-context" aria-label="Trendyol profil kapsamı">
      <div>
        <span className="section-kicker">Yönetilen profil</span>
        <strong className="text-wrap">{name}</strong>
        <p className="text-wrap">Bu Trendyol hesabı yalnızca bu profilin ürün havuzu ve XML kaynaklarıyla çalışır.</p>
      </div>
      <div>
        <span className="section-kicker">Hesap durumu</span>
        <strong data-testid="account-state" className={keyRefusal ? 'marketplace-key-refused' : undefined}>
          {keyRefusal ? 'API anahtarı reddedildi' : verified ? 'API doğrulandı' : 'API doğrulaması bekliyor'}
        </strong>
        <p className="text-wrap">
          {keyRefusal ??
            (verified ? 'Yönetim sekmeleri açık.' : 'Doğrulama tamamlanmadan diğer yönetim sekmeleri kilitli kalır.')}
        </p>
      </div>
    </section>
  );
}

function ManagementTabsNav({
  tab,
  verified,
  onChoose: setTab,
}: {
  tab: ManagementTab;
  verified: boolean;
  onChoose: (tab: ManagementTab) => void;
}) {
  return (
    <nav className="marketplace-tabs" aria-label="Trendyol yönetimi">
      {MANAGEMENT_TABS.map((t) => (
        <button
          key={t.key}
          type="button"
          className={t.key === tab ? 'active' : undefined}
          aria-pressed={t.key === tab}
          disabled={t.key !== 'connection' && !verified}
          onClick={() => setTab(t.key)}
        >
          {t.label}
        </button>
      ))}
    </nav>
  );
}

interface TabBodyProps {
  tab: ManagementTab;
  accounts: MarketplaceAccountsState;
  canSaveDefaults: boolean;
  accountId: number | null;
  marketplaceId: number | null;
  verified: boolean;
  openDefaults: () => void;
}

/** The chosen tab below the row of tabs; the connection tab stands above it. */
function ManagementTabBody({ tab, accounts, canSaveDefaults, accountId, marketplaceId, verified, openDefaults }: TabBodyProps) {
  const Plugged = PLUGGED_TABS[tab];
  return (
    <>
      {tab === 'defaults' && <DefaultsForm accounts={accounts} canSave={canSaveDefaults} />}
      {tab === 'mappings' && <MappingsTab accountId={accountId} />}
      {tab !== 'connection' && tab !== 'defaults' && tab !== 'mappings' &&
        (Plugged ? (
          <Plugged
            accountId={accountId}
            marketplaceId={marketplaceId}
            verified={verified}
            accountMessage={accounts.accountMessage?.text ?? null}
            openDefaults={openDefaults}
          />
        ) : (
          <section className="panel" aria-label="Sekme">
            <p className="muted-text text-wrap">Bu sekme henüz kullanılamıyor.</p>
          </section>
        ))}
    </>
  );
}
