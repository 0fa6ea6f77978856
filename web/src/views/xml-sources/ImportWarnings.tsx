// Items an import took with a warning (no price, a bad or shared barcode, a cut text): their
// count and the first reasons, in the amber tone.

import { formatCount } from '../../format';

export function ImportWarnings({ count, warnings }: { count: number; warnings: string[] }) {
  if (count === 0) return null;
  const more = count - warnings.length;
  return (
    <section className="inline-message warning import-warnings" aria-label="Aktarım uyarıları">
      <strong className="text-wrap">{formatCount(count)} ürün uyarıyla aktarıldı</strong>
      <p className="text-wrap">
        Bu ürünler kaydedildi; fiyatsız, barkodu geçersiz ya da başka üründe olan veya metni kesilen alanları
        düzeltmeniz gerekebilir.
      </p>
      <ul>
        {warnings.map((warning, index) => (
          <li key={index} className="text-wrap" title={warning}>
            {warning}
          </li>
        ))}
      </ul>
      {more > 0 && <p className="muted-note">ve {formatCount(more)} ürün daha.</p>}
    </section>
  );
}
