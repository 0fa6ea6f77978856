// The field step of the wizard: the simulated products on the left, the field template
// on the right. Feed texts are shown as text; only http(s) images are drawn.

import { formatCount, formatMoney } from '../../../format';
import { ClippedText } from '../../../components/ClippedText';
import { isDrawableImageUrl } from './feedUrl';
import { isRowInUse, repeatHint, rivalHint, salePriceRival, technicalFieldDiagnostic } from './fieldTemplate';
import { ownFieldName } from './fieldScoring';
import { previewCardDetails } from './previewMerge';
import { targetFieldOptions, variantModeLabel } from './fieldTargets';
import type { XmlWizardState } from './useXmlWizard';
import { VatBasisPanel } from './VatBasisPanel';
import type { DraftFieldMapping } from './fieldTargets';
import type { XmlPreviewCard, XmlPreviewProduct, XmlPreviewVariant } from '../../../api/xmlTemplates';

const STATUS_LABELS = { matched: 'Kesin eşleşme', review: 'Emin değilim', missing: 'Eşleşmedi' } as const;

function FeedImage({ url, alt, className }: { url: string; alt: string; className?: string }) {
  return <img className={className} src={url} alt={alt} referrerPolicy="no-referrer" loading="lazy" />;
}

function variantOptions(variant: XmlPreviewVariant): string {
  const pairs: string[] = [];
  for (const n of [1, 2, 3] as const) {
    const value = variant[`option_${n}_value`];
    if (value) pairs.push(`${variant[`option_${n}_name`] || 'Seçenek'}: ${value}`);
  }
  return pairs.length > 0 ? pairs.join(' / ') : '-';
}

const numberOrDash = (value: number | null | undefined) =>
  value === null || value === undefined ? '-' : formatCount(value);

function ProductDetail({ product, details }: { product: XmlPreviewCard; details: { label: string; text: string }[] }) {
  const variant = product.variants[0];
  const images = product.images.filter(isDrawableImageUrl).slice(0, 5);
  const rows: [string, string | null | undefined][] = [
    ['Tedarikçi ürün kodu', product.external_product_code],
    ['Grup kodu', product.group_code],
    ['Açıklama', product.description],
    ['Para birimi', variant?.currency],
    ['Satış fiyatı', variant?.sale_price != null ? formatMoney(variant.sale_price, null) : null],
    ['KDV', variant?.tax_rate != null ? `%${formatCount(variant.tax_rate)}` : null],
    ['Alış fiyatı', variant?.purchase_price != null ? formatMoney(variant.purchase_price, null) : null],
    ['Desi', variant?.desi != null ? formatCount(variant.desi) : null],
    ['Ağırlık', product.weight],
    ['Menşei', product.origin_country],
    ['GTIN / EAN', product.gtin],
    ['Varyant görseli', variant?.image_url],
  ];
  const shown = rows.filter(([, value]) => value !== null && value !== undefined && value !== '');
  if (images.length <= 1 && shown.length === 0 && details.length === 0) return null;
  return (
    <div className="xml-preview-detail">
      {images.length > 1 && (
        <div className="xml-preview-strip">
          {images.map((url) => (
            <FeedImage key={url} url={url} alt="" />
          ))}
        </div>
      )}
      {shown.length > 0 && (
        <dl className="xml-preview-facts">
          {shown.map(([label, value]) => (
            <div key={label}>
              <dt>{label}</dt>
              <dd className="text-wrap">{value}</dd>
            </div>
          ))}
        </dl>
      )}
      {details.length > 0 && (
        <div className="xml-preview-mapped">
          <strong>Eşleşen XML verileri</strong>
          <dl className="xml-preview-facts">
            {details.map((detail, index) => (
              <div key={`${detail.label}-${index}`}>
                <dt>{detail.label}</dt>
                <dd className="text-wrap">{detail.text}</dd>
              </div>
            ))}
          </dl>
        </div>
      )}
    </div>
  );
}

interface PreviewCardProps {
  product: XmlPreviewProduct;
  details: { label: string; text: string }[];
  /** The name of the field whose price is shown beside the sale price, or null. */
  rivalName: string | null;
}

function PriceCell({ variant, rivalName }: { variant: XmlPreviewVariant; rivalName: string | null }) {
  const rival = variant.rival_sale_price;
  return (
    <span role="cell" className="xml-preview-price">
      <span>{variant.sale_price === null ? '-' : formatMoney(variant.sale_price, variant.currency)}</span>
      {rivalName && rival !== null && rival !== undefined && (
        <small className="text-wrap" title={`${rivalName}: ${formatMoney(rival, variant.currency)}`}>
          {rivalName}: {formatMoney(rival, variant.currency)}
        </small>
      )}
    </span>
  );
}

function PreviewCard({ product, details, rivalName }: PreviewCardProps) {
  const image = product.images.find(isDrawableImageUrl);
  const code = product.external_product_code || product.group_code || '-';
  return (
    <article className="xml-preview-card">
      <div className="xml-preview-head">
        {image ? (
          <FeedImage className="xml-preview-image" url={image} alt={product.name ?? ''} />
        ) : (
          <div className="xml-preview-image placeholder">Görsel</div>
        )}
        <div className="xml-preview-title">
          <strong className="text-wrap">{product.name || 'Ürün adı yok'}</strong>
          <span className="text-wrap">
            {product.brand || 'Marka yok'} / {product.category_path || 'Kategori yok'}
          </span>
          <ClippedText text={code} className="muted-text" />
        </div>
      </div>
      <ProductDetail product={product} details={details} />
      {product.warnings.map((warning, index) => (
        <div key={index} className="inline-message warning text-wrap">
          {warning}
        </div>
      ))}
      <div className="xml-preview-variants" role="table" aria-label="Varyantlar">
        <div role="row" className="xml-preview-variant head">
          <span role="columnheader">Varyant</span>
          <span role="columnheader">SKU</span>
          <span role="columnheader">Barkod</span>
          <span role="columnheader">Stok</span>
          <span role="columnheader">Fiyat</span>
        </div>
        {product.variants.slice(0, 8).map((variant, index) => (
          <div role="row" className="xml-preview-variant" key={index}>
            <span role="cell" className="text-wrap">{variantOptions(variant)}</span>
            <span role="cell" className="text-wrap">{variant.sku || '-'}</span>
            <span role="cell" className="text-clip" title={variant.barcode || undefined}>
              {variant.barcode || '-'}
            </span>
            <span role="cell">{numberOrDash(variant.stock_quantity)}</span>
            <PriceCell variant={variant} rivalName={rivalName} />
          </div>
        ))}
        {product.variants.length > 8 && (
          <p className="muted-note">+{formatCount(product.variants.length - 8)} varyant daha</p>
        )}
      </div>
    </article>
  );
}

function MappingRow({ wizard, row, index }: { wizard: XmlWizardState; row: DraftFieldMapping; index: number }) {
  const diagnostic = technicalFieldDiagnostic(row);
  const hint = repeatHint(row, wizard.analysis);
  const rival = rivalHint(row);
  const inUse = isRowInUse(row);
  const classes = ['mapping-row', `confidence-${row.confidence_status}`];
  if (row.confirmed) classes.push('confirmed');
  if (diagnostic) classes.push('has-diagnostic');
  if (hint) classes.push('has-repeat-hint');
  const candidates = wizard.analysis?.field_candidates ?? [];
  const label = targetFieldOptions.find((entry) => entry.value === row.target_field)?.label ?? row.target_field;
  return (
    <div className={classes.join(' ')} data-testid="mapping-row">
      <span className="status-pill mapping-confidence-badge">{STATUS_LABELS[row.confidence_status]}</span>
      <select
        aria-label={`Hedef alan ${index + 1}`}
        value={row.target_field}
        onChange={(event) => wizard.handleMappingChange(index, 'target_field', event.target.value)}
      >
        {!targetFieldOptions.some((entry) => entry.value === row.target_field) && (
          <option value={row.target_field}>{row.target_field}</option>
        )}
        {targetFieldOptions.map((entry) => (
          <option key={entry.value} value={entry.value}>
            {entry.label}
          </option>
        ))}
      </select>
      <select
        aria-label={`${label} XML alanı`}
        value={row.source_field_path}
        title={row.source_field_path}
        onChange={(event) => wizard.handleMappingChange(index, 'source_field_path', event.target.value)}
      >
        <option value="">Eşleşmedi</option>
        {row.source_field_path !== '' && !candidates.some((entry) => entry.path === row.source_field_path) && (
          <option value={row.source_field_path}>{row.source_field_path}</option>
        )}
        {candidates.map((candidate) => (
          <option key={candidate.path} value={candidate.path}>
            {candidate.repeat_count > 1 ? `${candidate.name} (${candidate.repeat_count} değer)` : candidate.name}
          </option>
        ))}
      </select>
      <input
        aria-label={`${label} varsayılan`}
        placeholder="Varsayılan"
        value={row.default_value}
        onChange={(event) => wizard.handleMappingChange(index, 'default_value', event.target.value)}
      />
      <button
        type="button"
        className="small-action"
        disabled={!inUse || diagnostic !== null}
        onClick={() => wizard.handleMappingApprove(index)}
      >
        {row.confirmed ? 'Onaylandı' : 'Onayla'}
      </button>
      <button type="button" className="danger-soft-action" onClick={() => wizard.handleRemoveMapping(index)}>
        Sil
      </button>
      {hint && <p className="mapping-repeat-hint text-wrap">{hint}</p>}
      {rival && (
        <p className="mapping-rival-hint text-wrap" data-testid="mapping-rival">
          {rival}
        </p>
      )}
      {diagnostic && (
        <p className="mapping-diagnostic text-wrap" role="alert">
          {diagnostic}
        </p>
      )}
    </div>
  );
}

export function FieldTemplateStep({ wizard }: { wizard: XmlWizardState }) {
  const { analysis, xmlSimulation } = wizard;
  const cardDetails = previewCardDetails(wizard.draftMappings, analysis, wizard.previewProducts);
  const rivalPath = salePriceRival(wizard.draftMappings);
  const rivalName = rivalPath ? ownFieldName(rivalPath) : null;
  const mode = analysis?.suggested_variant_mode ?? 'single';
  const variantPath =
    xmlSimulation?.variant_node_path || analysis?.suggested_variant_node_path || `%${analysis?.variant_confidence ?? 0}`;
  const confirmedCount = wizard.draftMappings.filter((row) => row.confirmed).length;
  const canApproveAll = wizard.draftMappings.some(
    (row) => isRowInUse(row) && !row.confirmed && technicalFieldDiagnostic(row) === null,
  );
  return (
    <div className="xml-template-layout">
      <section className="xml-simulation-panel" aria-label="Import Simülasyonu">
        <div className="panel-header">
          <h3>Import Simülasyonu</h3>
          <button
            type="button"
            className="ghost-action"
            disabled={wizard.isSimulatingXmlTemplate}
            onClick={wizard.handleSimulateXmlTemplate}
          >
            {wizard.isSimulatingXmlTemplate ? 'Taranıyor' : 'Yenile'}
          </button>
        </div>
        {wizard.isSimulatingXmlTemplate && (
          <div className="info-message" role="status">
            <strong>Simülasyon yenileniyor</strong>{' '}
            <span>Eşleştirmelere göre ilk ürünler tekrar oluşturuluyor.</span>
          </div>
        )}
        <div className={`variant-detection-summary variant-${mode}`}>
          <strong>{variantModeLabel(mode)}</strong>
          <ClippedText text={variantPath} />
        </div>
        {analysis?.warning && (
          <div className="inline-message warning text-wrap" role="status">
            {analysis.warning}
          </div>
        )}
        {wizard.xmlSimulationError && (
          <div className="inline-message danger text-wrap" role="alert">
            {wizard.xmlSimulationError}
          </div>
        )}
        {xmlSimulation?.warnings.map((warning, index) => (
          <div key={index} className="inline-message warning text-wrap">
            {warning}
          </div>
        ))}
        <div className="xml-preview-list">
          {wizard.previewProducts.map((product, index) => (
            <PreviewCard key={index} product={product} details={cardDetails[index] ?? []} rivalName={rivalName} />
          ))}
        </div>
      </section>
      <section className="xml-mapping-panel" aria-label="Alan Şablonu">
        <div className="panel-header">
          <div className="panel-header-text">
            <h3>Alan Şablonu</h3>
            <p className="text-wrap">Sağdaki XML alanlarını Velmora ürün alanlarıyla eşleştir ve kullandıklarını onayla.</p>
          </div>
          <div className="panel-header-actions">
            <span className="status-pill product-count-pill">{confirmedCount} onaylı</span>
            <button
              type="button"
              className="secondary-soft-action"
              disabled={!canApproveAll}
              onClick={wizard.handleApproveAllMappings}
            >
              Tümünü Onayla
            </button>
          </div>
        </div>
        <p className="helper-copy text-wrap">
          Tüm alanların eşleşmesi zorunlu değil. Ürüne aktarılacak alanları onayla; gereksiz satırları silebilirsin.
        </p>
        <VatBasisPanel wizard={wizard} />
        <div className="xml-mapping-rows">
          {wizard.draftMappings.map((row, index) => (
            <MappingRow key={index} wizard={wizard} row={row} index={index} />
          ))}
        </div>
        <button type="button" className="ghost-action" onClick={wizard.handleAddMapping}>
          Eşleştirme
        </button>
      </section>
    </div>
  );
}
