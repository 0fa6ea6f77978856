// The "Dosya" button of an image URL field: sends the chosen file to the image storage
// and answers its public URL. The file's bytes go as a JSON array of integers.

import { Upload } from 'lucide-react';
import type { ChangeEvent } from 'react';
import { call } from '../../../api/commands';
import { errorText } from '../../../bridge';
import type { DialogMessage } from '../productPool';

export const IMAGE_TYPES = 'image/jpeg,image/png,image/webp';

/** Uploads one file and answers the URL the storage serves it under. */
export async function uploadProductImage(file: File): Promise<string> {
  const bytes = Array.from(new Uint8Array(await file.arrayBuffer()));
  const answer = await call('upload_product_image_to_bunny', {
    request: { file_name: file.name, content_type: file.type === '' ? null : file.type, bytes },
  });
  return answer.image_url;
}

/** What a form says once an upload has stored its file. */
export const IMAGE_UPLOADED_TEXT = 'Görsel Bunny üzerine yüklendi.';

/** A dialog's upload: clears its message, hands the stored file's URL to `takeUrl`, then says how it went. */
export async function uploadIntoDialog(
  file: File,
  takeUrl: (url: string) => void,
  say: (message: DialogMessage | null) => void,
): Promise<void> {
  say(null);
  try {
    takeUrl(await uploadProductImage(file));
    say({ text: IMAGE_UPLOADED_TEXT, tone: 'success' });
  } catch (error) {
    say({ text: errorText(error), tone: 'danger' });
  }
}

interface Props {
  uploading: boolean;
  /** True while another upload of the same form runs (the input is disabled too). */
  disabled?: boolean;
  label?: string;
  onFile: (file: File) => void;
}

export function ImageUploadButton({ uploading, disabled = false, label = 'Görsel dosyası seç', onFile }: Props) {
  const onChange = (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    // Reset, so that the same file can be chosen again.
    event.target.value = '';
    if (file) onFile(file);
  };
  return (
    <label className="small-action neutral file-upload-action">
      <Upload size={15} aria-hidden="true" />
      {uploading ? 'Yükleniyor' : 'Dosya'}
      <input type="file" accept={IMAGE_TYPES} aria-label={label} disabled={uploading || disabled} onChange={onChange} />
    </label>
  );
}
