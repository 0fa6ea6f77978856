// The manual form's image rows: an address per row, its upload button and its delete;
// "Görsel Ekle" adds a row.

import { ImagePlus, Trash2 } from 'lucide-react';
import { ImageUploadButton } from './fields/ImageUploadButton';
import type { ManualProductState } from './useManualProduct';

export function ImageRows({ state }: { state: ManualProductState }) {
  const urls = state.form.image_urls;
  return (
    <div className="full-field product-images-block">
      <div className="option-picker-head">
        <strong>Ürün Görselleri</strong>
        <button type="button" className="small-action neutral" onClick={state.addImageRow}>
          <ImagePlus size={15} aria-hidden="true" />
          Görsel Ekle
        </button>
      </div>
      {urls.map((url, index) => (
        <div key={index} className="product-image-row" data-testid="image-row">
          <input
            aria-label={`Görsel ${index + 1}`}
            placeholder="https://..."
            value={url}
            onChange={(e) => state.setImageUrl(index, e.target.value)}
          />
          <ImageUploadButton
            uploading={state.uploadingRow === index}
            disabled={state.isUploading}
            label={`Görsel ${index + 1} dosyası`}
            onFile={(file) => void state.upload(index, file)}
          />
          <button
            type="button"
            className="icon-table-action danger"
            aria-label="Görsel satırını sil"
            title="Görsel satırını sil"
            disabled={urls.length === 1 && url.trim() === ''}
            onClick={() => state.removeImageRow(index)}
          >
            <Trash2 size={14} aria-hidden="true" />
          </button>
        </div>
      ))}
    </div>
  );
}
