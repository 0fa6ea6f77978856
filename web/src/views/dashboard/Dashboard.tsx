// The start view: one operational picture of the profile in use, computed at each display
// from the lists the frame holds. Every button leads to another view.

import {
  Activity,
  AlertTriangle,
  ArrowRight,
  Boxes,
  CheckCircle2,
  GitBranch,
  ListChecks,
  Package,
  Settings as Gear,
  Store,
  type LucideIcon,
} from 'lucide-react';
import { databaseStatusText } from '../../components/stateWords';
import { formatCount } from '../../format';
import {
  catalogScopeText,
  dashboardBanner,
  dashboardCards,
  productFigureText,
  dashboardCheckList,
  dashboardNextAction,
  dashboardSignals,
  type DashboardTarget,
} from './dashboard';
import { dashboardFigures, type DashboardInputs } from './dashboardFigures';
import './dashboard.css';

export interface DashboardProps extends DashboardInputs {
  databaseStatus: { status: string } | null;
  profileOverview: { active_profile: { name: string; code: string; catalog_scope: string } | null } | null;
  onNavigate: (view: 'settings') => void;
  onNavigateFocus: (target: DashboardTarget) => void;
  /** Reads the products and their totals again after a failed count. */
  onRetryCount?: () => void;
}

const CARD_ICONS: LucideIcon[] = [Boxes, Package, GitBranch, Store];
const ROW_ICONS: LucideIcon[] = [Boxes, GitBranch, Store, ListChecks];

export function Dashboard(props: DashboardProps) {
  const { databaseStatus, profileOverview, onNavigate, onNavigateFocus } = props;
  const figures = dashboardFigures(props);
  const banner = dashboardBanner(figures);
  const next = dashboardNextAction(figures);
  const profile = profileOverview?.active_profile ?? null;
  const profileName = profile?.name ?? 'Ana Profil';

  return (
    <section className="dashboard-view" data-testid="dashboard">
      <header className="topbar">
        <div>
          <h1>Operasyon Merkezi</h1>
          <p>Ürün, XML ve pazaryeri işlerinin bugünkü durumu ve sıradaki adım.</p>
        </div>
        <div className="topbar-actions">
          <button type="button" className="primary-action" onClick={() => onNavigate('settings')}>
            <Gear size={16} aria-hidden /> Ayarları Aç
          </button>
        </div>
      </header>

      <section className={`dashboard-hero ${banner.tone}`} data-testid="dashboard-hero">
        <div className="dashboard-hero-main">
          <span className="dashboard-hero-label">{banner.label}</span>
          <h2 className="text-wrap">{banner.title}</h2>
          <p className="text-wrap">{banner.detail}</p>
        </div>
        <div className="dashboard-profile-strip">
          <strong className="text-clip" title={profileName}>
            {profileName}
          </strong>
          <span className="text-clip">{databaseStatus ? databaseStatusText(databaseStatus.status) : 'Veritabanı hazırlanıyor'}</span>
        </div>
        <div className="dashboard-signal-strip" aria-label="Operasyon sinyalleri" role="group">
          {dashboardSignals(figures).map((signal) => (
            <div key={signal.label} className={`dashboard-signal ${signal.tone}`}>
              <span>{signal.label}</span>
              <strong>{formatCount(signal.value)}</strong>
              <small>{signal.detail}</small>
            </div>
          ))}
        </div>
        <div className="dashboard-next-action" data-testid="dashboard-next-action">
          <small>Sıradaki işlem</small>
          <strong className="text-wrap">{next.title}</strong>
          <p className="text-wrap">{next.detail}</p>
          <button type="button" className="primary-action" onClick={() => onNavigateFocus(next.target)}>
            {next.buttonLabel} <ArrowRight size={16} aria-hidden />
          </button>
        </div>
      </section>

      {figures.productsCountFailed && (
        <div className="inline-message danger text-wrap dashboard-count-failure" role="alert" data-testid="dashboard-count-failure">
          <span>Ürün toplamları sayılamadı. Ayrıntı: {props.productsCountError}</span>
          {props.onRetryCount && (
            <button type="button" className="small-action" onClick={props.onRetryCount}>
              Tekrar dene
            </button>
          )}
        </div>
      )}

      <section className="dashboard-operation-grid" aria-label="Operasyon kartları">
        {dashboardCards(figures).map((card, index) => {
          const Icon = CARD_ICONS[index] ?? Activity;
          return (
            <article key={card.label} className={`dashboard-operation-card ${card.tone}`} aria-label={card.label}>
              <div className="dashboard-card-head">
                <Icon size={18} aria-hidden />
                <span>{card.label}</span>
                <span className="chip">{card.status}</span>
              </div>
              <strong>{card.valueText}</strong>
              <p className="text-wrap">{card.detail}</p>
              <button
                type="button"
                className="icon-button"
                aria-label={`${card.label} sayfasına git`}
                title={`${card.label} sayfasına git`}
                onClick={() => onNavigateFocus(card.target)}
              >
                <ArrowRight size={16} aria-hidden />
              </button>
            </article>
          );
        })}
      </section>

      <div className="dashboard-content-grid">
        <section className="panel dashboard-action-panel">
          <h2>Operasyon Kontrol Listesi</h2>
          <p>Bugün takip edilmesi gereken ana iş akışları.</p>
          <div className="dashboard-check-list">
            {dashboardCheckList(figures).map((row, index) => {
              const Icon = row.tone === 'danger' ? AlertTriangle : row.tone === 'ready' ? CheckCircle2 : ROW_ICONS[index];
              const RowIcon = Icon ?? Activity;
              return (
                <div key={row.targetName} className={`module-row workspace-action-row ${row.tone}`}>
                  <RowIcon size={20} aria-hidden />
                  <div className="dashboard-row-text">
                    <strong className="text-wrap">
                      {row.title} <span className="chip">{row.status}</span>
                    </strong>
                    <p className="text-wrap">{row.detail}</p>
                    <small>{row.targetName}</small>
                  </div>
                  <button type="button" className="small-action" onClick={() => onNavigateFocus(row.target)}>
                    {row.callToAction}
                  </button>
                </div>
              );
            })}
          </div>
        </section>

        <section className="panel dashboard-profile-panel">
          <h2>Profil Özeti</h2>
          <div className="dashboard-profile-card">
            <small>Aktif profil</small>
            <strong className="text-clip" title={profileName}>
              {profileName}
            </strong>
            <span className="text-clip">{profile?.code ?? 'Varsayılan profil'}</span>
            <dl>
              <div>
                <dt>Katalog</dt>
                <dd>{catalogScopeText(profile?.catalog_scope)}</dd>
              </div>
              <div>
                <dt>Ürün</dt>
                <dd>{productFigureText(figures, figures.productCount)}</dd>
              </div>
              <div>
                <dt>Pazaryeri</dt>
                <dd>{formatCount(figures.connectedMarketplaceCount)}</dd>
              </div>
            </dl>
          </div>
        </section>
      </div>
    </section>
  );
}
