// The exports view: writes the active profile's products and variants to a CSV file in
// one of three layouts or to an XLSX workbook, and shows the last file written.

import { FileDown, FolderOpen } from 'lucide-react';
import { formatCount, formatShortDateTime } from '../../format';
import type { ExportProfile } from '../../api/exports';
import { exportButtonLabel, exportFilterText, exportTitle, formatFileSize, showsProfileChoice, type ExportFormat } from './exports';
import type { ExportsState } from './useExports';
import { useExportFiles, type ExportFilesState } from './useExportFiles';
import './exports.css';

export interface ExportsProps {
  exports: ExportsState;
  productSearch: string;
  productStatus: string;
  setProductSearch: (search: string) => void;
  setProductStatus: (status: string) => void;
}

export function Exports({ exports, productSearch, productStatus, setProductSearch, setProductStatus }: ExportsProps) {
  const { exportFormat, exportProfile, isExportingProducts, exportResult, exportMessage } = exports;
  const folder = useExportFiles(exportResult);
  return (
    <section className="exports-view">
      <header className="topbar">
        <div>
          <h1>Dışa Aktarım</h1>
          <p>Standart ürün ve varyant verisini yerel dosya olarak üretin.</p>
        </div>
      </header>

      {exportMessage && (
        <div
          className={exports.exportMessageIsError ? 'inline-message danger text-wrap' : 'inline-message text-wrap'}
          role={exports.exportMessageIsError ? 'alert' : 'status'}
          data-testid="export-message"
        >
          {exportMessage}
        </div>
      )}

      <div className="exports-grid">
        <section className="panel" aria-labelledby="export-form-title">
          <div className="panel-header">
            <div>
              <h2 id="export-form-title">{exportTitle(exportFormat)}</h2>
              <p>Her varyant ayrı satır olarak yazılır; varyantsız ürünler tek satır çıkar.</p>
            </div>
          </div>
          <form
            className="export-form"
            onSubmit={(event) => {
              event.preventDefault();
              void exports.handleExportProductsCsv();
            }}
          >
            <label>
              Format
              <select
                value={exportFormat}
                onChange={(event) => exports.setExportFormat(event.target.value as ExportFormat)}
              >
                <option value="csv">CSV</option>
                <option value="xlsx">XLSX</option>
              </select>
            </label>
            <label hidden={!showsProfileChoice(exportFormat)}>
              Dosya düzeni
              <select
                value={exportProfile}
                disabled={!showsProfileChoice(exportFormat)}
                onChange={(event) => exports.setExportProfile(event.target.value as ExportProfile)}
              >
                <option value="standard">Standart ürün CSV</option>
                <option value="opencart">Opencart ürün CSV</option>
                <option value="woocommerce">WooCommerce ürün CSV</option>
              </select>
            </label>
            <label>
              Arama filtresi
              <input
                value={productSearch}
                placeholder="Ürün, marka, SKU veya barkod"
                onChange={(event) => setProductSearch(event.target.value)}
              />
            </label>
            <label>
              Ürün durumu
              <select value={productStatus} onChange={(event) => setProductStatus(event.target.value)}>
                <option value="">Tümü</option>
                <option value="active">Aktif</option>
                <option value="passive">Pasif</option>
              </select>
            </label>
            <p className="muted-note text-wrap" role="note" data-testid="export-filter">
              {exportFilterText(productSearch, productStatus)}
            </p>
            <button type="submit" className="primary-action" disabled={isExportingProducts}>
              <FileDown size={17} aria-hidden="true" />
              {exportButtonLabel(exportFormat, isExportingProducts)}
            </button>
          </form>
        </section>

        <section className="panel" aria-labelledby="export-result-title" data-testid="export-result">
          <div className="panel-header">
            <div>
              <h2 id="export-result-title">Son Dışa Aktarım</h2>
            </div>
          </div>
          {exportResult ? (
            <dl className="export-result">
              <div>
                <dt>Satır</dt>
                <dd data-testid="export-rows">{formatCount(exportResult.exported_rows)}</dd>
              </div>
              <div>
                <dt>Filtre</dt>
                <dd className="text-wrap" data-testid="export-used-filter">
                  {exports.exportResultFilter}
                </dd>
              </div>
              <div>
                <dt>Dosya</dt>
                <dd className="path-value text-wrap" title={exportResult.file_path} data-testid="export-path">
                  {exportResult.file_path}
                </dd>
              </div>
            </dl>
          ) : (
            (folder.files?.length ?? 0) === 0 && <p className="muted-note">Henüz dışa aktarım yapılmadı.</p>
          )}
          <ExportFiles folder={folder} />
        </section>
      </div>
    </section>
  );
}

/** The files of the exports folder, newest first, and the button that shows the folder. */
function ExportFiles({ folder }: { folder: ExportFilesState }) {
  const { files, error, folderMessage } = folder;
  return (
    <div className="export-files" data-testid="export-files">
      <div className="export-files-head">
        <h3>Dışa aktarım klasöründeki dosyalar</h3>
        <button type="button" className="ghost-action" disabled={folder.isOpeningFolder} onClick={() => void folder.openFolder()}>
          <FolderOpen size={16} aria-hidden="true" />
          Klasörü Aç
        </button>
      </div>
      {folderMessage && (
        <p className={folderMessage.isError ? 'inline-message danger text-wrap' : 'inline-message text-wrap'} role={folderMessage.isError ? 'alert' : 'status'} data-testid="export-folder-message">
          {folderMessage.text}
        </p>
      )}
      {error && (
        <p className="inline-message danger text-wrap" role="alert">
          Dışa aktarım dosyaları okunamadı. Ayrıntı: {error}
        </p>
      )}
      {files && files.length > 0 && (
        <ul className="export-file-list" aria-label="Dışa aktarım dosyaları">
          {files.map((file) => (
            <li key={file.file_path} data-testid="export-file">
              <strong className="text-clip" title={file.file_path}>
                {file.file_name}
              </strong>
              <small>
                {formatShortDateTime(file.modified_at)} · {formatFileSize(file.size_bytes)}
              </small>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
